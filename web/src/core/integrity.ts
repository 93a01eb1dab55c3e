// A read-only check of the whole store: every record readable and whole, every reference
// pointing at a record that exists. The fault tests run it after each forced stop.
import { isRecordId } from "./ids";
import type { DataProvider } from "./provider";
import type { Note, Task } from "./records";

/** What the check found: one line per problem, and how many records of each kind it read. */
export interface IntegrityReport {
  problems: string[];
  counts: { notes: number; tasks: number; tags: number; folders: number; links: number; events: number };
}

function badDate(value: unknown): boolean {
  return !(value instanceof Date) || Number.isNaN(value.getTime());
}

/** Reads every record and reports broken records, dangling references and duplicate journal days. */
export async function checkIntegrity(provider: DataProvider): Promise<IntegrityReport> {
  const [live, archived, tasks, tags, folders, events] = await Promise.all([
    provider.getNotes(),
    provider.getArchivedNotes(),
    provider.getTasks(),
    provider.getTags(),
    provider.getFolders(),
    provider.getEvents(),
  ]);
  const notes: Note[] = [...live, ...archived];
  const problems: string[] = [];
  const noteIds = new Set(notes.map((n) => n.id));
  const taskIds = new Set(tasks.map((t) => t.id));
  const tagIds = new Set(tags.map((t) => t.id));
  const folderIds = new Set(folders.map((f) => f.id));

  const record = (kind: string, r: { id: string; createdAt: Date; updatedAt?: Date }) => {
    if (!isRecordId(r.id)) problems.push(`${kind} ${r.id}: malformed id`);
    if (badDate(r.createdAt) || ("updatedAt" in r && badDate(r.updatedAt))) problems.push(`${kind} ${r.id}: unreadable date`);
  };
  const tagged = (kind: string, r: Note | Task) => {
    for (const tagId of r.tagIds) if (!tagIds.has(tagId)) problems.push(`${kind} ${r.id}: tag ${tagId} is missing`);
  };

  const journalDays = new Map<string, number>();
  for (const n of notes) {
    record("Note", n);
    tagged("Note", n);
    if (typeof n.content !== "string" || typeof n.title !== "string") problems.push(`Note ${n.id}: text is not text`);
    if (n.folderId !== null && !folderIds.has(n.folderId)) problems.push(`Note ${n.id}: folder ${n.folderId} is missing`);
    if (n.dailyDate && !n.archived) journalDays.set(n.dailyDate, (journalDays.get(n.dailyDate) ?? 0) + 1);
  }
  for (const [day, count] of journalDays) if (count > 1) problems.push(`Journal ${day}: ${count} notes`);
  for (const t of tasks) {
    record("Task", t);
    tagged("Task", t);
    if (t.parentId !== null && !taskIds.has(t.parentId)) problems.push(`Task ${t.id}: parent ${t.parentId} is missing`);
  }
  for (const t of tags) record("Tag", t);
  for (const f of folders) {
    record("Folder", f);
    if (f.parentId !== null && !folderIds.has(f.parentId)) problems.push(`Folder ${f.id}: parent ${f.parentId} is missing`);
  }
  for (const e of events) record("Event", e);

  let links = 0;
  const exists = (type: string, id: string) => (type === "note" ? noteIds.has(id) : type === "task" ? taskIds.has(id) : true);
  const sources: [string, string][] = [...notes.map((n): [string, string] => ["note", n.id]), ...tasks.map((t): [string, string] => ["task", t.id])];
  for (const [type, id] of sources) {
    for (const link of await provider.getLinks(type, id)) {
      links++;
      if (!exists(link.targetType, link.targetId)) problems.push(`Link ${link.id}: ${link.targetType} ${link.targetId} is missing`);
    }
  }
  return {
    problems,
    counts: { notes: notes.length, tasks: tasks.length, tags: tags.length, folders: folders.length, links, events: events.length },
  };
}
