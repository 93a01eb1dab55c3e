// Restoring a JSON backup: a merge that adds what the store lacks and never
// changes a record that is already there.
import { BACKUP_FORMAT_VERSION, type BackupFile } from "./backup";
import { inferDueDay, settleDueDay } from "./due-day";
import { RESTORABLE_STORES, type DataProvider, type RecordsByStore, type RestorableStore } from "./provider";

/** Why a file cannot be restored; nothing has been written when it is thrown. */
export class BackupFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "BackupFileError";
  }
}

/** The refusal of a file that is not a backup at all. */
export const NOT_A_BACKUP = "This file is not a quillmoor backup.";

/** The refusal of a backup in a layout this version does not read. */
export function unsupportedFormatMessage(found: unknown): string {
  return `This backup has format version ${JSON.stringify(found)}; this version of quillmoor restores format version ${BACKUP_FORMAT_VERSION} only.`;
}

/** The first schema version whose tasks carry date-only due days. */
const DUE_DAYS_SCHEMA_VERSION = 7;

// The date fields of each store; the backup holds them as ISO text.
const DATE_FIELDS: Record<RestorableStore, { required: string[]; nullable: string[] }> = {
  notes: { required: ["createdAt", "updatedAt"], nullable: [] },
  tasks: { required: ["createdAt", "updatedAt"], nullable: ["completedAt", "dueDate"] },
  tags: { required: ["createdAt"], nullable: [] },
  folders: { required: ["createdAt"], nullable: [] },
  links: { required: ["createdAt"], nullable: [] },
  noteTemplates: { required: ["createdAt"], nullable: [] },
  taskTemplates: { required: ["createdAt"], nullable: [] },
  workflowTemplates: { required: ["createdAt"], nullable: [] },
  events: { required: ["startTime", "endTime", "createdAt", "updatedAt"], nullable: [] },
};

/** The records of a backup, dates as date values, by store. */
export type RestorableRecords = { [K in RestorableStore]: RecordsByStore[K][] };

/** How many records of one store a restore added, and how many were there already. */
export interface RestoreCount {
  added: number;
  present: number;
}

/** The outcome of a restore, by store. */
export type RestoreCounts = Record<RestorableStore, RestoreCount>;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function readDate(text: unknown, where: string): Date {
  const date = typeof text === "string" ? new Date(text) : null;
  if (!date || Number.isNaN(date.getTime())) {
    throw new BackupFileError(`${NOT_A_BACKUP} ${where} is not a date: ${JSON.stringify(text)}`);
  }
  return date;
}

/**
 * How deep a value inside a record may nest. The page's own records go a few
 * levels deep; far deeper input would overflow the stack when the engine
 * copies the record into the database: refused up front, with its place named.
 */
export const MAX_RECORD_DEPTH = 64;

function nestedTooDeep(value: unknown, depth: number): boolean {
  if (typeof value !== "object" || value === null) return false;
  if (depth > MAX_RECORD_DEPTH) return true;
  for (const inner of Array.isArray(value) ? value : Object.values(value)) {
    if (nestedTooDeep(inner, depth + 1)) return true;
  }
  return false;
}

function readStore<K extends RestorableStore>(store: K, value: unknown, beforeDueDays: boolean): RecordsByStore[K][] {
  if (!Array.isArray(value)) throw new BackupFileError(`${NOT_A_BACKUP} Its "${store}" list is missing.`);
  const { required, nullable } = DATE_FIELDS[store];
  return value.map((item, index) => {
    const where = `${store}[${index}]`;
    if (!isPlainObject(item) || typeof item.id !== "string" || item.id === "") {
      throw new BackupFileError(`${NOT_A_BACKUP} ${where} has no id.`);
    }
    if (nestedTooDeep(item, 1)) {
      throw new BackupFileError(`${NOT_A_BACKUP} ${where} nests more than ${MAX_RECORD_DEPTH} levels deep.`);
    }
    const record: Record<string, unknown> = { ...item };
    for (const field of required) record[field] = readDate(item[field], `${where}.${field}`);
    for (const field of nullable) {
      if (item[field] !== null && item[field] !== undefined) record[field] = readDate(item[field], `${where}.${field}`);
    }
    if ("tagIds" in item && !(Array.isArray(item.tagIds) && item.tagIds.every((x) => typeof x === "string"))) {
      throw new BackupFileError(`${NOT_A_BACKUP} ${where}.tagIds is not a list of ids.`);
    }
    // Every view that lists tags reads the name as text.
    if (store === "tags" && typeof item.name !== "string") throw new BackupFileError(`${NOT_A_BACKUP} ${where}.name is not text.`);
    if (store === "tasks") readDueDay(record, beforeDueDays);
    return record as unknown as RecordsByStore[K];
  });
}

/**
 * A task's date-only due day. A record that has one is due that day wherever it is restored; in a
 * newer backup a record without one has a due time of its own. A backup from before due days holds
 * only instants, and the zone they were written in is not in the file: the due date is the local
 * day of the instant here, kept as a day when it falls on the local start or end of a day, as the
 * old date-only due dates did.
 */
function readDueDay(task: Record<string, unknown>, beforeDueDays: boolean): void {
  if (beforeDueDays && task.dueDay == null) {
    const day = inferDueDay(task.dueDate as Date | null | undefined);
    if (day) task.dueDay = day;
    else delete task.dueDay;
  }
  settleDueDay(task);
}

/**
 * Reads a backup file's text: its records with dates as date values. Throws
 * `BackupFileError` for text that is not a backup of format version 1.
 */
export function parseBackup(text: string): RestorableRecords {
  let file: unknown;
  try {
    file = JSON.parse(text);
  } catch {
    throw new BackupFileError(`${NOT_A_BACKUP} It is not JSON text.`);
  }
  if (!isPlainObject(file) || !("formatVersion" in file) || !isPlainObject(file.stores)) {
    throw new BackupFileError(NOT_A_BACKUP);
  }
  if ((file as Partial<BackupFile>).formatVersion !== BACKUP_FORMAT_VERSION) {
    throw new BackupFileError(unsupportedFormatMessage(file.formatVersion));
  }
  const stores = file.stores;
  const schema = Number((file as Partial<BackupFile>).schemaVersion);
  const beforeDueDays = !(schema >= DUE_DAYS_SCHEMA_VERSION);
  const records = {} as RestorableRecords;
  for (const store of RESTORABLE_STORES) (records as Record<string, unknown>)[store] = readStore(store, stores[store], beforeDueDays);
  return records;
}

const withTags = <T extends { tagIds?: string[] }>(record: T, mapped: ReadonlyMap<string, string>): T => {
  if (!Array.isArray(record.tagIds) || !record.tagIds.some((id) => mapped.has(id))) return record;
  return { ...record, tagIds: [...new Set(record.tagIds.map((id) => mapped.get(id) ?? id))] };
};

/**
 * Adds every record of the backup whose id the store does not hold. A tag
 * whose name an existing tag already has (ignoring case) is not added: the
 * restored notes, tasks and events point at the existing tag instead.
 */
export async function restoreBackup(provider: DataProvider, records: RestorableRecords): Promise<RestoreCounts> {
  const existingTags = await provider.getTags();
  const existingIds = new Set(existingTags.map((t) => t.id));
  const idByName = new Map(existingTags.map((t) => [t.name.toLowerCase(), t.id]));
  const mapped = new Map<string, string>();
  const newTags: RecordsByStore["tags"][] = [];
  for (const tag of records.tags) {
    if (existingIds.has(tag.id)) continue;
    const same = idByName.get(String(tag.name).toLowerCase());
    if (same !== undefined) {
      mapped.set(tag.id, same);
      continue;
    }
    idByName.set(String(tag.name).toLowerCase(), tag.id);
    newTags.push(tag);
  }
  const toWrite: RestorableRecords = {
    ...records,
    tags: newTags,
    notes: records.notes.map((n) => withTags(n, mapped)),
    tasks: records.tasks.map((t) => withTags(t, mapped)),
    events: records.events.map((e) => withTags(e, mapped)),
  };
  const added = await provider.addMissing(toWrite);
  const counts = {} as RestoreCounts;
  for (const store of RESTORABLE_STORES) counts[store] = { added: added[store], present: records[store].length - added[store] };
  return counts;
}

const KINDS: { stores: RestorableStore[]; one: string; many: string }[] = [
  { stores: ["notes"], one: "note", many: "notes" },
  { stores: ["tasks"], one: "task", many: "tasks" },
  { stores: ["tags"], one: "tag", many: "tags" },
  { stores: ["folders"], one: "folder", many: "folders" },
  { stores: ["links"], one: "link", many: "links" },
  { stores: ["noteTemplates", "taskTemplates", "workflowTemplates"], one: "template", many: "templates" },
  { stores: ["events"], one: "event", many: "events" },
];

function listCounts(counts: RestoreCounts, pick: keyof RestoreCount): string {
  const parts = KINDS.map((kind) => {
    const n = kind.stores.reduce((sum, s) => sum + counts[s][pick], 0);
    return n === 0 ? "" : `${n} ${n === 1 ? kind.one : kind.many}`;
  }).filter(Boolean);
  return parts.length === 0 ? "nothing" : parts.join(", ");
}

/** The outcome for the user: "Added 2 notes, 1 tag. Already there: 5 notes." */
export function describeRestore(counts: RestoreCounts): string {
  return `Added ${listCounts(counts, "added")}. Already there: ${listCounts(counts, "present")}.`;
}

/** Reads a backup file's text and restores it; a file that is refused writes nothing. */
export async function restoreFromText(provider: DataProvider, text: string): Promise<RestoreCounts> {
  return restoreBackup(provider, parseBackup(text));
}
