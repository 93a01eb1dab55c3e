// What a screen reader calls a calendar day: its date and what the day holds,
// which the grid shows only as chips, counts and dots.
import { formatDate } from "../../components/text/date-format";
import { countLabel } from "../../components/text/count-label";

/** What one day of a grid holds. */
export interface DayContents {
  events: number;
  notes: number;
  /** Open tasks due that day. */
  tasks: number;
}

/**
 * "Friday 18 December, 2 events, 21 notes, 1 task" (the date in the page's language), the
 * counts that are not zero in that order.
 */
export function dayCellLabel(date: Date, contents: DayContents, locale?: string): string {
  const parts = [formatDate(date, locale, { weekday: "long", day: "numeric", month: "long" })];
  if (contents.events > 0) parts.push(countLabel(contents.events, "event"));
  if (contents.notes > 0) parts.push(countLabel(contents.notes, "note"));
  if (contents.tasks > 0) parts.push(countLabel(contents.tasks, "task"));
  return parts.join(", ");
}
