// Day arithmetic of the calendar: paging, the address's day, grids and week numbers.
import { formatDate } from "../../components/text/date-format";
import { parseDateKey, toDateKey } from "../../core/ids";

/** The calendar's three wide views. */
export type CalendarViewMode = "month" | "week" | "day";

/** Whether a text names one of the view modes. */
export function isViewMode(text: unknown): text is CalendarViewMode {
  return text === "month" || text === "week" || text === "day";
}

function daysInMonth(year: number, month: number): number {
  return new Date(year, month + 1, 0).getDate();
}

/** Local midnight of the day `days` after `date`'s day (calendar days, not 24-hour steps). */
export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** Local midnight of `date`'s day. */
export function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

/**
 * The same day of the month `months` away, clamped to that month's last day
 * (31 January + 1 is 28 February); the time of day is kept.
 */
export function stepMonth(date: Date, months: number): Date {
  const target = new Date(date.getTime());
  const firstOfTarget = new Date(date.getFullYear(), date.getMonth() + months, 1);
  const day = Math.min(date.getDate(), daysInMonth(firstOfTarget.getFullYear(), firstOfTarget.getMonth()));
  target.setFullYear(firstOfTarget.getFullYear(), firstOfTarget.getMonth(), day);
  return target;
}

/**
 * The day of the address's `date` parameter: a real YYYY-MM-DD day at local
 * midnight, else the current moment. Days that do not exist (2026-02-30) count
 * as invalid rather than rolling into the next month, in every engine.
 */
export function parseDateParam(text: string | null | undefined, now: Date = new Date()): Date {
  if (text) {
    const date = parseDateKey(text);
    if (date && toDateKey(date) === text) return date;
  }
  return new Date(now.getTime());
}

/** The expansion window of repeating events: the month before the selected one to the month after. */
export function expansionWindow(selected: Date): { start: Date; end: Date } {
  const y = selected.getFullYear();
  const m = selected.getMonth();
  return { start: new Date(y, m - 1, 1, 0, 0, 0), end: new Date(y, m + 2, 0, 23, 59, 59) };
}

/** Monday-first weekday: Monday 0 … Sunday 6. */
export function mondayIndex(date: Date): number {
  return (date.getDay() + 6) % 7;
}

/** The Monday-first days of a month's grid: whole weeks covering the month (4, 5 or 6 rows). */
export function monthGridDays(year: number, month: number): Date[] {
  const first = new Date(year, month, 1);
  const lead = mondayIndex(first);
  const total = Math.ceil((lead + daysInMonth(year, month)) / 7) * 7;
  return Array.from({ length: total }, (_, i) => new Date(year, month, 1 - lead + i));
}

/** The compact month: always 42 days from the Monday on or before the first. */
export function compactMonthDays(year: number, month: number): Date[] {
  const first = new Date(year, month, 1);
  const lead = mondayIndex(first);
  return Array.from({ length: 42 }, (_, i) => new Date(year, month, 1 - lead + i));
}

/** Monday to Sunday of the week holding `date`. */
export function weekDays(date: Date): Date[] {
  const monday = addDays(date, -mondayIndex(date));
  return Array.from({ length: 7 }, (_, i) => addDays(monday, i));
}

/** The ISO 8601 week number of a local day. */
export function isoWeekNumber(date: Date): number {
  const utc = new Date(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()));
  const weekday = utc.getUTCDay() || 7;
  utc.setUTCDate(utc.getUTCDate() + 4 - weekday);
  const yearStart = Date.UTC(utc.getUTCFullYear(), 0, 1);
  return Math.ceil(((utc.getTime() - yearStart) / 86_400_000 + 1) / 7);
}

/** The hour label of the grids: "09:00" in "24h", else "12 AM", "9 AM", "12 PM", "1 PM". */
export function formatHour(hour: number, timeFormat: string): string {
  if (timeFormat === "24h") return `${String(hour).padStart(2, "0")}:00`;
  if (hour === 0) return "12 AM";
  if (hour < 12) return `${hour} AM`;
  if (hour === 12) return "12 PM";
  return `${hour - 12} PM`;
}

/** The hour a "+" or "New event" starts at: now's hour on today, else 9; at most 22. */
export function defaultCreateHour(day: Date, now: Date = new Date()): number {
  return Math.min(toDateKey(day) === toDateKey(now) ? now.getHours() : 9, 22);
}

/** Whether two dates fall on the same local day. */
export function sameDay(a: Date, b: Date): boolean {
  return toDateKey(a) === toDateKey(b);
}

/** An event's start or end as the locale's time text: numeric hour, two-digit minutes. */
export function formatEventTime(date: Date): string {
  // One formatter for every block: a week of repeating series draws a thousand of them.
  return formatDate(date, undefined, { hour: "numeric", minute: "2-digit" });
}
