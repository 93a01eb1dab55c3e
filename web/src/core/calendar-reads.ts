// The calendar's reads of a span of days as pure functions over lists in
// storage order: both providers run exactly these (the IndexedDB one over
// what its indexes found), so they answer alike.
import { parseDateKey, toDateKey, type DateKey } from "./ids";
import { queryNotes, queryTasks } from "./filters";
import type { Note, Task } from "./records";

/** The instants the local days `first` to `last` cover: from `start` (included) to `end` (excluded). */
export interface LocalDaySpan {
  start: Date;
  end: Date;
}

/**
 * The span of the local days `first` to `last`, both included; `end` is the
 * midnight after `last`, so a note at 23:59:59.999 is inside. Fails with a
 * RangeError for a day that is not a real YYYY-MM-DD day.
 */
export function localDaySpan(first: DateKey, last: DateKey): LocalDaySpan {
  const start = checkedDay(first);
  const after = checkedDay(last);
  after.setDate(after.getDate() + 1);
  return { start, end: after };
}

function checkedDay(key: DateKey): Date {
  const day = parseDateKey(key);
  if (!day || toDateKey(day) !== key) throw new RangeError(`Invalid day ${JSON.stringify(key)}: expected a YYYY-MM-DD day`);
  return day;
}

/** Fails with a RangeError unless both ends of a time range are valid dates. */
export function checkTimeRange(from: Date, to: Date): void {
  for (const end of [from, to]) {
    if (!(end instanceof Date) || Number.isNaN(end.getTime())) throw new RangeError(`Invalid end of a time range: ${String(end)}`);
  }
}

/**
 * The instant of a stored date field: a date, or text the way the store
 * revives it; NaN for anything else (no date, a number, unreadable text).
 */
function instantOf(value: unknown): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === "string" && value !== "") return new Date(value).getTime();
  return NaN;
}

/**
 * The notes outside the Trash that the calendar files on the days `first` to
 * `last`: a note with a `dailyDate` on that day, any other on the local day of
 * its `createdAt`. In the order `queryNotes` gives by default.
 */
export function notesOnDays(notes: Note[], first: DateKey, last: DateKey): Note[] {
  const { start, end } = localDaySpan(first, last);
  const from = start.getTime();
  const until = end.getTime();
  const kept = notes.filter((n) => {
    // A journal note belongs to its own day wherever it was written.
    if (n.dailyDate) return typeof n.dailyDate === "string" && n.dailyDate >= first && n.dailyDate <= last;
    const created = instantOf(n.createdAt);
    return created >= from && created < until;
  });
  return queryNotes(kept, {});
}

/** The tasks due from `from` to `to`, both included (completed ones and subtasks too), by `sortOrder`. */
export function tasksDueBetween(tasks: Task[], from: Date, to: Date): Task[] {
  checkTimeRange(from, to);
  const lo = from.getTime();
  const hi = to.getTime();
  const kept = tasks.filter((t) => {
    const due = instantOf(t.dueDate);
    return due >= lo && due <= hi;
  });
  return queryTasks(kept, {});
}
