// Date-only due dates. A task due on a day without a time of its own keeps that
// day as `dueDay` (YYYY-MM-DD); its `dueDate` is then that day's local midnight
// wherever the profile is opened, so the day never moves with the zone. A due
// date with a time of its own has no `dueDay` and keeps its instant.
import { type DateKey, parseDateKey, toDateKey } from "./ids";

const DAY_KEY = /^\d{4}-\d{2}-\d{2}$/;

/** Whether `value` is a day key that names the day it spells (2025-02-30 is not one). */
export function isDueDay(value: unknown): value is DateKey {
  if (typeof value !== "string" || !DAY_KEY.test(value)) return false;
  return toDateKey(parseDateKey(value)) === value;
}

/** The due instant of a date-only due day: its local midnight. */
export function dueOnDay(day: DateKey): Date {
  return parseDateKey(day)!;
}

/**
 * The day a due instant stored before due days existed meant: older versions kept a date-only
 * due date as the local start (date field, quick picks) or end (Today's quick add) of its day.
 * Any other instant is a due time of its own: null.
 */
export function inferDueDay(due: Date | null | undefined): DateKey | null {
  if (!(due instanceof Date) || Number.isNaN(due.getTime())) return null;
  const start = due.getHours() === 0 && due.getMinutes() === 0 && due.getSeconds() === 0 && due.getMilliseconds() === 0;
  const end = due.getHours() === 23 && due.getMinutes() === 59 && due.getSeconds() === 59 && due.getMilliseconds() === 999;
  return start || end ? toDateKey(due) : null;
}

/**
 * Sets a record's `dueDate` from its `dueDay` when it has a valid one, in place; a `dueDay` that
 * is no day key is removed (the instant stays). Returns the record.
 */
export function settleDueDay<T>(record: T): T {
  if (!record || typeof record !== "object") return record;
  const r = record as Record<string, unknown>;
  if (!("dueDay" in r)) return record;
  if (isDueDay(r.dueDay)) r.dueDate = dueOnDay(r.dueDay);
  else delete r.dueDay;
  return record;
}
