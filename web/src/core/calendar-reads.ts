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
  const lastDay = checkedDay(last);
  // The next day's own midnight: where a clock change skips midnight, `last` begins later in
  // its day than the next one does.
  const end = new Date(lastDay.getFullYear(), lastDay.getMonth(), lastDay.getDate() + 1);
  return { start, end };
}

/** One local day of a span: its key and the instants it covers, `start` included, `end` excluded. */
export interface LocalDay extends LocalDaySpan {
  key: DateKey;
}

/**
 * The local days `first` to `last` in order, each from its own midnight to the next, so a day
 * of a clock change is as long as it is there (none when `last` is before `first`). Fails with
 * a RangeError as `localDaySpan` does.
 */
export function localDays(first: DateKey, last: DateKey): LocalDay[] {
  localDaySpan(first, last);
  const days: LocalDay[] = [];
  for (let key = first; key <= last; ) {
    const { start, end } = localDaySpan(key, key);
    const next = toDateKey(end);
    days.push({ key, start, end });
    key = next;
  }
  return days;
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
export function storedInstant(value: unknown): number {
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
    const created = storedInstant(n.createdAt);
    return created >= from && created < until;
  });
  return queryNotes(kept, {});
}

/**
 * How many of the notes `notesOnDays` gives for `first` to `last` fall on each of those days
 * (a journal note on its `dailyDate`, any other on the day its `createdAt` falls in); days
 * without notes are left out.
 */
export function countNotesOnDays(notes: Note[], first: DateKey, last: DateKey): Map<DateKey, number> {
  const days = localDays(first, last);
  const counts = new Array<number>(days.length).fill(0);
  const byKey = new Map(days.map((d, i) => [d.key, i]));
  for (const note of notesOnDays(notes, first, last)) {
    const i = note.dailyDate ? byKey.get(note.dailyDate) : dayAt(days, storedInstant(note.createdAt));
    if (i !== undefined) counts[i]++;
  }
  return countsByDay(days, counts);
}

/** The counts of `days` (one each, in order) as a map from day to count, days counted 0 left out. */
export function countsByDay(days: readonly LocalDay[], counts: readonly number[]): Map<DateKey, number> {
  const map = new Map<DateKey, number>();
  days.forEach((d, i) => {
    if (counts[i] > 0) map.set(d.key, counts[i]);
  });
  return map;
}

/** The index of the day of `days` (in order, back to back) that holds the instant `t`. */
function dayAt(days: LocalDay[], t: number): number | undefined {
  let lo = 0;
  let hi = days.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (t < days[mid].start.getTime()) hi = mid - 1;
    else if (t >= days[mid].end.getTime()) lo = mid + 1;
    else return mid;
  }
  return undefined;
}

/** The tasks due from `from` to `to`, both included (completed ones and subtasks too), by `sortOrder`. */
export function tasksDueBetween(tasks: Task[], from: Date, to: Date): Task[] {
  checkTimeRange(from, to);
  const lo = from.getTime();
  const hi = to.getTime();
  const kept = tasks.filter((t) => {
    const due = storedInstant(t.dueDate);
    return due >= lo && due <= hi;
  });
  return queryTasks(kept, {});
}
