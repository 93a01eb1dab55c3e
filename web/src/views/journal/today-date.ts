// The day Today shows, taken from the page address, and the plain rules about
// it: its long and short forms, the end of the day, overdue, the greeting.
import { type Task } from "../../core/records";
import { parseDateKey, toDateKey, type DateKey } from "../../core/ids";

/** The day Today shows: the `date` parameter's, or the current day's. */
export interface SelectedDay {
  /** Local midnight of the day. */
  date: Date;
  key: DateKey;
  /** Weekday, day, month in full and year, in the platform's default locale. */
  longForm: string;
  /** Short weekday and month names, numeric day and year. */
  shortForm: string;
  /** The day is the current local day. */
  isToday: boolean;
}

const LONG_FORM: Intl.DateTimeFormatOptions = { weekday: "long", day: "numeric", month: "long", year: "numeric" };
const SHORT_FORM: Intl.DateTimeFormatOptions = { weekday: "short", day: "numeric", month: "short", year: "numeric" };

/** The first value of a query parameter that may be given more than once. */
export function firstParam(value: string | string[] | undefined): string | undefined {
  return Array.isArray(value) ? value[0] : value;
}

/**
 * The day named by `param` when it is YYYY-MM-DD (out-of-range months and days roll over,
 * so 2024-02-30 is 1 March), otherwise the current local day.
 */
export function selectDay(param: string | undefined, now: Date = new Date()): SelectedDay {
  const parsed = parseDateKey(param);
  const date = parsed ?? new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const key = toDateKey(date);
  return {
    date,
    key,
    longForm: date.toLocaleDateString(undefined, LONG_FORM),
    shortForm: date.toLocaleDateString(undefined, SHORT_FORM),
    isToday: key === toDateKey(now),
  };
}

/** 23:59:59.999 local time of the day of `date`: the due time of the day's tasks. */
export function endOfDay(date: Date): Date {
  const end = new Date(date.getTime());
  end.setHours(23, 59, 59, 999);
  return end;
}

/** An open task due before the start of the real current day, whichever day is shown. */
export function isOverdue(task: Pick<Task, "dueDate" | "completed">, now: Date = new Date()): boolean {
  if (task.completed || !task.dueDate) return false;
  const startOfToday = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return task.dueDate.getTime() < startOfToday.getTime();
}

/** Longer stored names are not a name someone typed but damaged storage: the greeting goes without. */
export const GREETING_NAME_MAX = 200;

/** "Good morning", "Good afternoon" or "Good evening" by the hour, with the name when there is one. */
export function greeting(hour: number, name: string | null | undefined): string {
  const salutation = hour < 12 ? "Good morning" : hour < 17 ? "Good afternoon" : "Good evening";
  const trimmed = (name ?? "").trim();
  return trimmed && trimmed.length <= GREETING_NAME_MAX ? `${salutation}, ${trimmed}!` : `${salutation}!`;
}
