// The due text of a task row and its tone.
import { formatDate } from "../../components/text/date-format";
import { localMidnightAfter, type DayBounds } from "./task-tabs";

/** How a due label is coloured: red, amber, or muted. */
export type DueTone = "overdue" | "today" | "muted";

/** A row's due text and tone. */
export interface DueLabel {
  text: string;
  tone: DueTone;
}

/** Days from one local midnight to another, counted on the calendar (a clock change shifts nothing). */
function calendarDaysBetween(from: Date, to: Date): number {
  const utc = (d: Date) => Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
  return Math.round((utc(to) - utc(from)) / 86_400_000);
}

/**
 * The due label of date `due`: "Overdue · " and the month and day before today, "Today",
 * "Tomorrow", the weekday's name within the week ahead, else the month and day. `locale` is the
 * user's by default.
 */
export function dueLabel(due: Date, bounds: DayBounds, locale?: string): DueLabel {
  const monthDay = () => formatDate(due, locale, { month: "short", day: "numeric" });
  const t = due.getTime();
  if (t < bounds.today.getTime()) return { text: `Overdue · ${monthDay()}`, tone: "overdue" };
  if (t < bounds.tomorrow.getTime()) return { text: "Today", tone: "today" };
  if (t < bounds.dayAfter.getTime()) return { text: "Tomorrow", tone: "muted" };
  if (calendarDaysBetween(bounds.today, localMidnightAfter(due, 0)) < 7) {
    return { text: formatDate(due, locale, { weekday: "long" }), tone: "muted" };
  }
  return { text: monthDay(), tone: "muted" };
}
