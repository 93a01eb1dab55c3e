// The queries of the store as pure functions over lists in storage order.
// Both providers run exactly these, so they answer alike.
import { copyRecord } from "./build";
import type {
  ActivityEvent,
  ActivityFilter,
  CalendarEvent,
  EventFilter,
  FirstTasks,
  FirstTasksQuery,
  Note,
  NoteFilter,
  OpenTaskGroup,
  SearchResult,
  Task,
  TaskFilter,
} from "./records";

/** Characters of a note's content shown before and after a body hit. */
export const SNIPPET_BEFORE = 40;
/** Characters from the hit's start to the end of a body-hit snippet. */
export const SNIPPET_AFTER = 80;
/** Length of a snippet when the query is not in the text. */
export const SNIPPET_HEAD = 120;

const collator = new Intl.Collator();

/** The instant of a date field, tolerating text and missing values (they sort first). */
export function timeOf(value: unknown): number {
  if (value instanceof Date) {
    const t = value.getTime();
    return Number.isNaN(t) ? -Infinity : t;
  }
  if (typeof value === "string" || typeof value === "number") {
    const t = new Date(value).getTime();
    return Number.isNaN(t) ? -Infinity : t;
  }
  return -Infinity;
}

function hasAnyTag(tagIds: unknown, wanted: string[]): boolean {
  if (!Array.isArray(tagIds)) return false;
  for (const id of tagIds as unknown[]) if (typeof id === "string" && wanted.includes(id)) return true;
  return false;
}

function lower(text: unknown): string {
  return typeof text === "string" ? text.toLowerCase() : "";
}

/** Skips `offset` items and keeps at most `limit` (absent: all; 0: none). */
export function slice<T>(items: T[], offset?: number, limit?: number): T[] {
  const start = offset && offset > 0 ? offset : 0;
  if (limit === undefined || limit === null) return start ? items.slice(start) : items;
  return items.slice(start, start + Math.max(0, limit));
}

/** The notes query: archived notes out, then folder, tags, search, sort and slice. */
export function queryNotes(notes: Note[], filter: NoteFilter = {}): Note[] {
  const { folderId, tagIds, search } = filter;
  const q = search ? search.toLowerCase() : "";
  const kept = notes.filter((n) => {
    if (n.archived) return false;
    if (folderId && n.folderId !== folderId) return false;
    if (tagIds && tagIds.length > 0 && !hasAnyTag(n.tagIds, tagIds)) return false;
    if (q && !lower(n.title).includes(q) && !lower(n.content).includes(q)) return false;
    return true;
  });
  const dir = filter.sortOrder === "asc" ? 1 : -1;
  if (filter.sortBy === "title") {
    kept.sort((a, b) => dir * collator.compare(a.title ?? "", b.title ?? ""));
  } else {
    const field = filter.sortBy === "created" ? "createdAt" : "updatedAt";
    sortByTime(kept, (n) => n[field], dir);
  }
  return slice(kept, filter.offset, filter.limit);
}

/** Stable sort by a date field; decorating first keeps large lists fast. */
function sortByTime<T>(items: T[], key: (item: T) => unknown, dir: 1 | -1): void {
  const decorated = items.map((item, i) => ({ item, t: timeOf(key(item)), i }));
  decorated.sort((a, b) => (a.t === b.t ? a.i - b.i : a.t < b.t ? -dir : dir));
  for (let i = 0; i < decorated.length; i++) items[i] = decorated[i].item;
}

/** The notes `keep` accepts, most recently updated first; ties keep the list's order. */
export function newestNotes(notes: readonly Note[], keep: (note: Note) => boolean): Note[] {
  const kept = notes.filter(keep);
  sortByTime(kept, (n) => n.updatedAt, -1);
  return kept;
}

/** The notes in the Trash, most recently updated first. */
export function archivedNotes(notes: Note[]): Note[] {
  return newestNotes(notes, (n) => n.archived === true);
}

/** True for a note outside the Trash with at least one tag: what a tag page can list. */
export function isTaggedNote(note: Note): boolean {
  return note.archived !== true && Array.isArray(note.tagIds) && note.tagIds.length > 0;
}

/** The tasks query: completed, due by, priority, tags, search; by `sortOrder`; sliced. */
export function queryTasks(tasks: Task[], filter: TaskFilter = {}): Task[] {
  const { completed, dueBy, priority, tagIds, search } = filter;
  const q = search ? search.toLowerCase() : "";
  const dueLimit = dueBy ? timeOf(dueBy) : undefined;
  const kept = tasks.filter((t) => {
    if (completed !== undefined && completed !== null && t.completed !== completed) return false;
    if (dueLimit !== undefined && (t.dueDate == null || timeOf(t.dueDate) > dueLimit)) return false;
    if (priority && t.priority !== priority) return false;
    if (tagIds && tagIds.length > 0 && !hasAnyTag(t.tagIds, tagIds)) return false;
    if (q && !lower(t.title).includes(q) && !lower(t.description).includes(q)) return false;
    return true;
  });
  sortByNumber(kept, (t) => t.sortOrder);
  return slice(kept, filter.offset, filter.limit);
}

/** Whether `task` is an open task of `group`: without a due date, or due before its time. */
export function inOpenGroup(task: Task, group: OpenTaskGroup): boolean {
  if (task.completed === true) return false;
  // An empty due text counts both ways, as the lists and the stored keys take it.
  if ("undated" in group) return !task.dueDate;
  return task.dueDate != null && timeOf(task.dueDate) < timeOf(group.dueBefore);
}

/**
 * Every task of a `getFirstTasks` query in its order, from tasks in `getTasks` order (the whole
 * store, or a run of it that holds every candidate up to some point of the query's order).
 */
export function tasksInQueryOrder(tasks: readonly Task[], query: FirstTasksQuery): Task[] {
  if (query.order === "sortOrder") return tasks.filter(query.keep);
  if (query.order === "completed") {
    const done = tasks.filter((t) => t.completed === true && query.keep(t));
    sortByTime(done, completionTime, -1);
    return done;
  }
  const from = timeOf(query.dueFrom);
  const due = tasks.filter((t) => t.dueDate != null && timeOf(t.dueDate) >= from && query.keep(t));
  sortByTime(due, (t) => t.dueDate, 1);
  return due;
}

/** When a completed task was completed, for ordering: `completedAt`, else `updatedAt`. */
export function completionTime(task: Task): Date | null {
  return task.completedAt ?? task.updatedAt;
}

/** The answer of `getFirstTasks` from the query's tasks in order; `whole` when they are all of them. */
export function firstOf(inOrder: readonly Task[], limit: number, whole: boolean): FirstTasks {
  return { tasks: inOrder.slice(0, limit), complete: whole && inOrder.length <= limit };
}

/** The answer of `getFirstTasks` from every task of the store (any order), copied out. */
export function firstTasksOf(tasks: Task[], query: FirstTasksQuery): FirstTasks {
  const first = firstOf(tasksInQueryOrder(queryTasks(tasks), query), query.limit, true);
  return { ...first, tasks: first.tasks.map(copyRecord) };
}

/** Stable ascending sort by a numeric field (lists of folders and templates too). */
export function sortByNumber<T>(items: T[], key: (item: T) => number): T[] {
  const decorated = items.map((item, i) => ({ item, k: Number(key(item)), i }));
  decorated.sort((a, b) => {
    const ak = Number.isNaN(a.k) ? Infinity : a.k;
    const bk = Number.isNaN(b.k) ? Infinity : b.k;
    return ak === bk ? a.i - b.i : ak - bk;
  });
  for (let i = 0; i < decorated.length; i++) items[i] = decorated[i].item;
  return items;
}

/** The events query on the stored records' own times, by `startTime` ascending. */
export function queryEvents(events: CalendarEvent[], filter: EventFilter = {}): CalendarEvent[] {
  const from = filter.from ? timeOf(filter.from) : undefined;
  const to = filter.to ? timeOf(filter.to) : undefined;
  const tagIds = filter.tagIds;
  const kept = events.filter((e) => {
    if (from !== undefined && timeOf(e.endTime) < from) return false;
    if (to !== undefined && timeOf(e.startTime) > to) return false;
    if (tagIds && tagIds.length > 0 && !hasAnyTag(e.tagIds, tagIds)) return false;
    return true;
  });
  sortByTime(kept, (e) => e.startTime, 1);
  return kept;
}

/** The activity query: type, since, until; newest first; a non-zero limit keeps the first ones. */
export function queryActivity(events: ActivityEvent[], filter: ActivityFilter = {}): ActivityEvent[] {
  const { type, since, until, limit } = filter;
  const kept = events.filter((e) => {
    if (type && e.type !== type) return false;
    if (since && e.timestamp < since) return false;
    if (until && e.timestamp > until) return false;
    return true;
  });
  const decorated = kept.map((item, i) => ({ item, i }));
  decorated.sort((a, b) =>
    a.item.timestamp === b.item.timestamp ? a.i - b.i : a.item.timestamp < b.item.timestamp ? 1 : -1,
  );
  const sorted = decorated.map((d) => d.item);
  return limit ? sorted.slice(0, limit) : sorted;
}

/** A note with its text already lower-cased, so repeated searches skip that work. */
export interface SearchableNote {
  note: Note;
  titleLower: string;
  contentLower: string;
}

// Stored records are replaced, never changed, so the lower-cased text of a
// record object stays valid for as long as the object lives.
const searchableMemo = new WeakMap<Note, SearchableNote>();

/** Prepares a note for `searchRecords`, once per record object. */
export function searchable(note: Note): SearchableNote {
  let s = searchableMemo.get(note);
  if (!s) {
    s = { note, titleLower: lower(note.title), contentLower: lower(note.content) };
    searchableMemo.set(note, s);
  }
  return s;
}

/**
 * The search over notes (Trash included) and tasks, both in storage order:
 * title hits score 1, body hits 0.5; title hits first, notes before tasks.
 */
export function searchRecords(notes: Iterable<Note | SearchableNote>, tasks: Task[], query: string): SearchResult[] {
  const q = query.toLowerCase();
  const titleHits: SearchResult[] = [];
  const bodyHits: SearchResult[] = [];
  for (const item of notes) {
    const s = "note" in item ? item : searchable(item);
    const inTitle = s.titleLower.includes(q);
    const p = s.contentLower.indexOf(q);
    if (!inTitle && p < 0) continue;
    const content = typeof s.note.content === "string" ? s.note.content : "";
    const snippet = p >= 0 ? content.slice(Math.max(0, p - SNIPPET_BEFORE), p + SNIPPET_AFTER) : content.slice(0, SNIPPET_HEAD);
    (inTitle ? titleHits : bodyHits).push({ type: "note", id: s.note.id, title: s.note.title, snippet, score: inTitle ? 1 : 0.5 });
  }
  const taskTitleHits: SearchResult[] = [];
  const taskBodyHits: SearchResult[] = [];
  for (const t of tasks) {
    const inTitle = lower(t.title).includes(q);
    if (!inTitle && !lower(t.description).includes(q)) continue;
    const snippet = typeof t.description === "string" ? t.description.slice(0, SNIPPET_HEAD) : "";
    (inTitle ? taskTitleHits : taskBodyHits).push({ type: "task", id: t.id, title: t.title, snippet, score: inTitle ? 1 : 0.5 });
  }
  // Concatenating the four groups is the stable sort by score.
  return [...titleHits, ...taskTitleHits, ...bodyHits, ...taskBodyHits];
}
