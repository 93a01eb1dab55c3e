// Restoring a JSON backup: a merge that adds what the store lacks and never
// changes a record that is already there. A note of the backup whose stored
// version reads otherwise is added beside it as a copy; references to records
// that are neither in the backup nor in the store are left out.
import { BACKUP_FORMAT_VERSION, type BackupFile } from "./backup";
import { inferDueDay, settleDueDay } from "./due-day";
import { isRecordId, toDateKey } from "./ids";
import { DatabaseUnavailableError } from "./idb-connection";
import { RESTORABLE_STORES, type DataProvider, type RecordsByStore, type RestorableStore } from "./provider";
import type { Note } from "./records";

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

/** How many records of each store a restore added, and how many were there already. */
export type RestoreCounts = Record<RestorableStore, RestoreCount>;

/** The outcome of a restore. */
export interface RestoreReport {
  /** By store; the copies below are not among the notes added. */
  counts: RestoreCounts;
  /** The notes of the backup added as copies beside a stored version that reads otherwise. */
  copies: { id: string; title: string }[];
  /** Links left out: one of their ends is neither in the backup nor in the store. */
  linksLeftOut: number;
  /** Tags, folders and parent tasks the restored records named that are neither in the backup nor in the store. */
  referencesLeftOut: number;
}

/** A backup file read: its records, dates as date values, and when it was written (null when the file does not say). */
export interface ParsedBackup {
  records: RestorableRecords;
  exportedAt: Date | null;
}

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

const RECORD_NAMES: Record<RestorableStore, string> = {
  notes: "note",
  tasks: "task",
  tags: "tag",
  folders: "folder",
  links: "link",
  noteTemplates: "note template",
  taskTemplates: "task template",
  workflowTemplates: "workflow template",
  events: "event",
};

/** The refusal of a record whose id is not one quillmoor gives: the record named by its place and its title or name. */
export function badIdMessage(store: RestorableStore, index: number, item: Record<string, unknown>): string {
  const label = typeof item.title === "string" ? item.title : typeof item.name === "string" ? item.name : "";
  const named = label.trim() ? ` “${label.trim().slice(0, 80)}”` : "";
  return `Nothing was restored: ${RECORD_NAMES[store]} ${index + 1}${named} of this backup has the id ${JSON.stringify(String(item.id).slice(0, 80))}, which is not a quillmoor id. The file may have been edited or made by another program.`;
}

function readStore<K extends RestorableStore>(store: K, value: unknown, beforeDueDays: boolean): RecordsByStore[K][] {
  if (!Array.isArray(value)) throw new BackupFileError(`${NOT_A_BACKUP} Its "${store}" list is missing.`);
  const { required, nullable } = DATE_FIELDS[store];
  return value.map((item, index) => {
    const where = `${store}[${index}]`;
    if (!isPlainObject(item) || typeof item.id !== "string" || item.id === "") {
      throw new BackupFileError(`${NOT_A_BACKUP} ${where} has no id.`);
    }
    if (!isRecordId(item.id)) throw new BackupFileError(badIdMessage(store, index, item));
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
export function parseBackup(text: string): ParsedBackup {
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
  const exported = typeof file.exportedAt === "string" ? new Date(file.exportedAt) : null;
  return { records, exportedAt: exported && !Number.isNaN(exported.getTime()) ? exported : null };
}

/** The title of a backup's note kept beside the stored one: "<title> (from backup YYYY-MM-DD)", the day the backup's, local. */
export function backupCopyTitle(title: string, exportedAt: Date): string {
  return `${title.trim() || "Untitled"} (from backup ${toDateKey(exportedAt)})`;
}

/**
 * The id of the copy of a backup's note: the same for the same note, text and backup, so that
 * restoring a file twice keeps one copy. 84 bits of two 32-bit FNV-1a hashes and a third over both.
 */
export function backupCopyId(note: Pick<Note, "id" | "title" | "content">, exportedAt: Date): string {
  const text = `${note.id}\u0000${exportedAt.toISOString()}\u0000${note.title}\u0000${note.content}`;
  const fnv = (seed: number, from: string) => {
    let h = seed >>> 0;
    for (let i = 0; i < from.length; i++) h = Math.imul(h ^ from.charCodeAt(i), 16777619) >>> 0;
    return h;
  };
  const a = fnv(2166136261, text);
  const b = fnv(0x9747b28c, text);
  const c = fnv(a ^ b, `${a}:${b}:${text.length}`);
  return (a.toString(16).padStart(8, "0") + b.toString(16).padStart(8, "0") + c.toString(16).padStart(8, "0")).slice(0, 21);
}

const withTags = <T extends { tagIds?: string[] }>(record: T, mapped: ReadonlyMap<string, string>): T => {
  if (!Array.isArray(record.tagIds) || !record.tagIds.some((id) => mapped.has(id))) return record;
  return { ...record, tagIds: [...new Set(record.tagIds.map((id) => mapped.get(id) ?? id))] };
};

/** Reads stored records by id, a few at a time, and answers which exist. */
async function storedIds(ids: Iterable<string>, read: (id: string) => Promise<unknown>): Promise<Set<string>> {
  const list = [...new Set(ids)];
  const found = new Set<string>();
  const BATCH = 64;
  for (let i = 0; i < list.length; i += BATCH) {
    const chunk = list.slice(i, i + BATCH);
    const records = await Promise.all(chunk.map(read));
    chunk.forEach((id, k) => records[k] && found.add(id));
  }
  return found;
}

/**
 * Adds every record of the backup whose id the store does not hold. A tag whose name an existing
 * tag already has (ignoring case) is not added: the restored notes, tasks and events point at the
 * existing tag instead. A backup's note whose id is stored with another title or text, or whose
 * journal day has another entry here, is added as a copy (see `backupCopyTitle`); references to
 * tags, folders, parent tasks and link ends that are in neither are left out. One write: all or none.
 */
export async function restoreBackup(provider: DataProvider, backup: ParsedBackup): Promise<RestoreReport> {
  const { records } = backup;
  const [existingTags, existingFolders, existingTasks] = await Promise.all([provider.getTags(), provider.getFolders(), provider.getTasks()]);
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

  // The records a reference may point at once the restore is written.
  const tagIds = new Set([...existingIds, ...newTags.map((t) => t.id)]);
  const folderIds = new Set([...existingFolders.map((f) => f.id), ...records.folders.map((f) => f.id)]);
  const taskIds = new Set([...existingTasks.map((t) => t.id), ...records.tasks.map((t) => t.id)]);
  let referencesLeftOut = 0;
  const keptTags = <T extends { tagIds?: string[] }>(record: T): T => {
    const withMapped = withTags(record, mapped);
    if (!Array.isArray(withMapped.tagIds)) return withMapped;
    const kept = withMapped.tagIds.filter((id) => tagIds.has(id));
    referencesLeftOut += withMapped.tagIds.length - kept.length;
    return kept.length === withMapped.tagIds.length ? withMapped : { ...withMapped, tagIds: kept };
  };
  const kept = <T, K extends keyof T>(record: T, field: K, known: ReadonlySet<string>): T => {
    const value = record[field];
    if (value === null || value === undefined || known.has(value as string)) return record;
    referencesLeftOut++;
    return { ...record, [field]: null };
  };

  const backupNoteIds = new Set(records.notes.map((n) => n.id));
  const storedNotes = new Map<string, Note>();
  await storedIds(backupNoteIds, async (id) => {
    const stored = await provider.getNote(id);
    if (stored) storedNotes.set(id, stored);
    return stored;
  });

  // The backup's notes: as they are, or as a copy beside a stored version that reads otherwise.
  const exportedAt = backup.exportedAt ?? new Date(Math.max(0, ...records.notes.map((n) => n.updatedAt.getTime())));
  const now = new Date();
  const journalDays = new Map<string, Pick<Note, "id" | "title" | "content">>();
  const notes: RecordsByStore["notes"][] = [];
  const copies: RecordsByStore["notes"][] = [];
  let notesPresent = 0;
  const asCopy = (note: RecordsByStore["notes"]) =>
    copies.push({ ...note, id: backupCopyId(note, exportedAt), title: backupCopyTitle(note.title, exportedAt), dailyDate: null, pinned: false, createdAt: now, updatedAt: now });
  for (const raw of records.notes) {
    const note = kept(keptTags(raw), "folderId", folderIds);
    const stored = storedNotes.get(note.id);
    if (stored) {
      if (stored.title === note.title && stored.content === note.content) notesPresent++;
      else asCopy(note);
      continue;
    }
    if (note.dailyDate && !note.archived) {
      // One entry a day: another entry of the day, here or earlier in the file, keeps the day.
      let other = journalDays.get(note.dailyDate);
      if (!other) {
        const stored = await provider.getDailyNote(note.dailyDate);
        if (stored && !stored.archived) other = stored;
      }
      if (other) {
        if (other.title === note.title && other.content === note.content) notesPresent++;
        else asCopy(note);
        continue;
      }
      journalDays.set(note.dailyDate, note);
    }
    notes.push(note);
  }
  // A copy this file made before is there already, as the user may have changed it since.
  const copiesThere = await storedIds(
    copies.map((c) => c.id),
    (id) => provider.getNote(id),
  );
  const newCopies = copies.filter((c, i) => !copiesThere.has(c.id) && copies.findIndex((d) => d.id === c.id) === i);
  notesPresent += copies.length - newCopies.length;

  // A link needs both its ends; a link to a kind of record not kept here is taken as it is.
  const linkEnds = records.links.flatMap((l) => [
    [l.sourceType, l.sourceId],
    [l.targetType, l.targetId],
  ]);
  const noteEnds = linkEnds.filter(([type, id]) => type === "note" && !backupNoteIds.has(id)).map(([, id]) => id);
  const storedNoteEnds = await storedIds(noteEnds, (id) => provider.getNote(id));
  const endExists = (type: string, id: string) =>
    type === "note" ? backupNoteIds.has(id) || storedNoteEnds.has(id) : type === "task" ? taskIds.has(id) : true;
  const links = records.links.filter((l) => endExists(l.sourceType, l.sourceId) && endExists(l.targetType, l.targetId));

  const toWrite: RestorableRecords = {
    ...records,
    tags: newTags,
    folders: records.folders.map((f) => kept(f, "parentId", folderIds)),
    notes: [...notes, ...newCopies],
    tasks: records.tasks.map((t) => kept(keptTags(t), "parentId", taskIds)),
    events: records.events.map((e) => keptTags(e)),
    links,
  };
  const added = await provider.addMissing(toWrite);
  const counts = {} as RestoreCounts;
  for (const store of RESTORABLE_STORES) counts[store] = { added: added[store], present: records[store].length - added[store] };
  counts.notes = { added: Math.max(0, added.notes - newCopies.length), present: notesPresent + Math.max(0, notes.length - (added.notes - newCopies.length)) };
  counts.links = { added: added.links, present: links.length - added.links };
  return {
    counts,
    copies: newCopies.map((c) => ({ id: c.id, title: c.title })),
    linksLeftOut: records.links.length - links.length,
    referencesLeftOut,
  };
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

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/**
 * The outcome for the user: "Added 2 notes, 1 tag. Already there: 5 notes.", after the copies made
 * when there are any, and then what was left out.
 */
export function describeRestore(report: RestoreReport): string {
  const { counts, copies, linksLeftOut, referencesLeftOut } = report;
  const parts: string[] = [];
  if (copies.length === 1) {
    parts.push(`1 note here differs from the backup's: both are kept, the backup's as “${copies[0].title}”.`);
  } else if (copies.length > 1) {
    const titles = copies.slice(0, 3).map((c) => `“${c.title}”`).join(", ");
    parts.push(`${copies.length} notes here differ from the backup's: both versions are kept, the backup's as copies: ${titles}${copies.length > 3 ? ", …" : ""}.`);
  }
  const added = listCounts(counts, "added");
  if (copies.length === 0) parts.push(`Added ${added}.`);
  else parts.push(added === "nothing" ? "Nothing else was added." : `Also added ${added}.`);
  parts.push(`Already there: ${listCounts(counts, "present")}.`);
  if (linksLeftOut > 0 || referencesLeftOut > 0) {
    const what = [linksLeftOut > 0 ? plural(linksLeftOut, "link", "links") : "", referencesLeftOut > 0 ? plural(referencesLeftOut, "tag, folder or parent task", "tags, folders or parent tasks") : ""]
      .filter(Boolean)
      .join(" and ");
    parts.push(`Left out ${what} pointing at records that are neither in the backup nor here.`);
  }
  return parts.join(" ");
}

/** What the page says when the store refused a restore's write: nothing of the file was written. */
export function restoreFailedMessage(error: unknown): string {
  if (error instanceof DOMException && error.name === "QuotaExceededError") {
    return "Nothing was restored: this device's storage is full. Free some space and restore the file again.";
  }
  if (error instanceof DatabaseUnavailableError) return `Nothing was restored. ${error.message}`;
  return "Nothing was restored: the browser's database refused the records. Your notes and tasks are as they were; try again after reloading the page.";
}

/** Reads a backup file's text and restores it; a file that is refused writes nothing. */
export async function restoreFromText(provider: DataProvider, text: string): Promise<RestoreReport> {
  return restoreBackup(provider, parseBackup(text));
}
