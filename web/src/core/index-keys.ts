// Keys the database stores beside notes and tasks so that their indexes hold
// entries: IndexedDB indexes nothing under a boolean, so `archived`, `pinned`
// and `completed` cannot be looked up themselves. Each key is a number, present
// only while the record is in its group, so an index over it holds that group
// alone, in the order the lists show it. The records' interface stays the
// booleans: the keys are added on every write and dropped on every read.
// A missing or unreadable time is the lowest key (`timeOf`), so every record of a group is in its index.
import { storedInstant } from "./calendar-reads";
import { timeOf } from "./filters";

/**
 * The stored keys of a note: `updatedAt`'s time while in the Trash, while pinned outside it, and
 * while it has a tag outside it; `createdAt`'s time while the calendar files it by that time
 * (outside the Trash, without a `dailyDate`).
 */
export const NOTE_KEYS = ["archivedAt", "pinnedAt", "taggedAt", "calendarAt"] as const;

/**
 * The stored keys of a task: `sortOrder` while open without a due date, the due time and again
 * `sortOrder` while open with one, and the completion time (`completedAt`, else `updatedAt`) once
 * completed. An empty due text counts both ways, as the lists take it: without a due date, and
 * due before any day.
 */
export const TASK_KEYS = ["undatedOrder", "openDue", "doneAt", "dueOrder"] as const;

const ALL_KEYS: readonly string[] = [...NOTE_KEYS, ...TASK_KEYS];

/** The indexes over the keys, by store (each index is named as its key). */
export const KEY_INDEXES: Readonly<Record<"notes" | "tasks", readonly string[]>> = Object.freeze({ notes: NOTE_KEYS, tasks: TASK_KEYS });

/** A list position as an index key; a position that is not a number sorts last, as the list puts it. */
function orderKey(value: unknown): number {
  const n = Number(value);
  return Number.isNaN(n) ? Infinity : n;
}

/** A note's keys for the record as it stands. */
function noteKeys(note: Record<string, unknown>): Record<string, number> {
  const keys: Record<string, number> = {};
  if (note.archived === true) {
    keys.archivedAt = timeOf(note.updatedAt);
    return keys;
  }
  if (note.pinned === true) keys.pinnedAt = timeOf(note.updatedAt);
  if (Array.isArray(note.tagIds) && note.tagIds.length > 0) keys.taggedAt = timeOf(note.updatedAt);
  // A journal note is on its own day, read through the `dailyDate` index. The time is the one the
  // calendar reads (a number is none), so a count over it agrees with the notes it lists.
  if (!note.dailyDate) {
    const created = storedInstant(note.createdAt);
    keys.calendarAt = Number.isNaN(created) ? -Infinity : created;
  }
  return keys;
}

/** A task's keys for the record as it stands. */
function taskKeys(task: Record<string, unknown>): Record<string, number> {
  if (task.completed === true) return { doneAt: timeOf(task.completedAt ?? task.updatedAt) };
  const keys: Record<string, number> = {};
  if (!task.dueDate) keys.undatedOrder = orderKey(task.sortOrder);
  if (task.dueDate != null) {
    keys.openDue = timeOf(task.dueDate);
    // Today's list order among them: its first rows are the start of this index.
    keys.dueOrder = orderKey(task.sortOrder);
  }
  return keys;
}

/**
 * The form in which `record` is written to `store`: a copy with its index keys (and without keys
 * it no longer qualifies for) for notes and tasks, the record itself for every other store.
 */
export function toStored<T>(store: string, record: T): T {
  if (store !== "notes" && store !== "tasks") return record;
  if (!record || typeof record !== "object") return record;
  const stored: Record<string, unknown> = { ...(record as Record<string, unknown>) };
  for (const key of ALL_KEYS) delete stored[key];
  return Object.assign(stored, store === "notes" ? noteKeys(stored) : taskKeys(stored)) as T;
}

/** Removes the stored index keys from records read from the database, in place. */
export function dropIndexKeys<T>(records: T[]): T[] {
  for (const record of records) {
    if (!record || typeof record !== "object") continue;
    const r = record as Record<string, unknown>;
    for (const key of ALL_KEYS) if (key in r) delete r[key];
  }
  return records;
}
