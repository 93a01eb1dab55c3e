// The date field's arithmetic: the Monday-first month grid, the quick picks,
// the popup's place in the window and what the text box reports.

/** Weekday headings of the grid, Monday first. */
export const WEEKDAY_HEADINGS: readonly string[] = Object.freeze(["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]);

/** Month names of the popup's header. */
export const MONTH_NAMES: readonly string[] = Object.freeze([
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
]);

/** The popup's width; placement assumes it. */
export const POPUP_WIDTH = 220;
/** The popup's height as placement assumes it (the drawn popup may be shorter). */
export const POPUP_ASSUMED_HEIGHT = 320;
/** Gap between the field and its popup. */
export const POPUP_GAP = 4;

/**
 * The cells of one month (0 = January) for a Monday-first grid: an empty cell (null) for each
 * weekday before the first, then each day at local midnight. No trailing empty cells.
 */
export function monthGrid(year: number, month: number): (Date | null)[] {
  const first = localMidnight(year, month, 1);
  const leading = (first.getDay() + 6) % 7;
  const cells: (Date | null)[] = Array.from({ length: leading }, () => null);
  const days = localMidnight(year, month + 1, 0).getDate();
  for (let day = 1; day <= days; day++) cells.push(localMidnight(year, month, day));
  return cells;
}

/** Local midnight of a day; months and days out of range roll over. Years 0..99 stay as written. */
function localMidnight(year: number, month: number, day: number): Date {
  const date = new Date(2000, 0, 1, 0, 0, 0, 0);
  date.setFullYear(year, month, day);
  return date;
}

/** The month on display one step before or after (`step` -1 or 1), across year ends. */
export function shiftMonth(view: { year: number; month: number }, step: number): { year: number; month: number } {
  const index = view.year * 12 + view.month + step;
  return { year: Math.floor(index / 12), month: ((index % 12) + 12) % 12 };
}

/** Whether two dates fall on the same local calendar day. */
export function sameDay(a: Date | null | undefined, b: Date | null | undefined): boolean {
  return (
    !!a && !!b && a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
  );
}

/** `now` moved by whole calendar days, keeping its time of day. */
export function addCalendarDays(now: Date, days: number): Date {
  const date = new Date(now.getTime());
  date.setDate(date.getDate() + days);
  return date;
}

/** "Next Mon": `now` moved to the next Monday, a whole week on a Monday; the time of day kept. */
export function nextMonday(now: Date): Date {
  const ahead = (7 - now.getDay() + 1) % 7;
  return addCalendarDays(now, ahead === 0 ? 7 : ahead);
}

/** The quick picks under the grid, each from the current date and time. */
export const QUICK_PICKS: readonly { label: string; pick: (now: Date) => Date }[] = Object.freeze([
  { label: "Today", pick: (now: Date) => new Date(now.getTime()) },
  { label: "Tomorrow", pick: (now: Date) => addCalendarDays(now, 1) },
  { label: "Next Mon", pick: nextMonday },
]);

/** The field's outer box in window coordinates (a `DOMRect` serves). */
export interface FieldBox {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/**
 * Where the popup goes for a field box in a window of `viewport` size: under the field and
 * left-aligned with it, but right-aligned when it would pass the window's right edge and above
 * (placed for the assumed height) when it would pass the bottom. Never off the top or left edge,
 * where it could not be reached.
 */
export function popupPosition(box: FieldBox, viewport: { width: number; height: number }): { top: number; left: number } {
  let left = box.left;
  if (left + POPUP_WIDTH > viewport.width) left = box.right - POPUP_WIDTH;
  let top = box.bottom + POPUP_GAP;
  if (top + POPUP_ASSUMED_HEIGHT > viewport.height) top = box.top - POPUP_ASSUMED_HEIGHT - POPUP_GAP;
  return { top: Math.max(0, top), left: Math.max(0, left) };
}

/** Years below this have fewer than four digits: a year still being typed. */
const FIRST_FOUR_DIGIT_YEAR = 1000;

/**
 * What the text box reports for its text: the day at local midnight for a complete date, null for
 * a deliberate clear, and undefined (report nothing) while a date is half typed or half deleted.
 * `incomplete` is the box's own word that it holds a partial entry (`validity.badInput`).
 */
export function readDateText(text: string, incomplete: boolean): Date | null | undefined {
  if (text === "") return incomplete ? undefined : null;
  const m = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return undefined;
  const [year, month, day] = [Number(m[1]), Number(m[2]) - 1, Number(m[3])];
  if (year < FIRST_FOUR_DIGIT_YEAR) return undefined;
  const date = localMidnight(year, month, day);
  return date.getFullYear() === year && date.getMonth() === month && date.getDate() === day ? date : undefined;
}
