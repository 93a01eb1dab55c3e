// The age of a record as short text, for lists that show when something changed.
import { formatDate } from "./date-format";

const MINUTE_MS = 60_000;
const MINUTES_PER_HOUR = 60;
const HOURS_PER_DAY = 24;
/** From this many days on the date itself reads better than a count. */
const DAYS_SHOWN_AS_COUNT = 7;

/**
 * "Just now", "5m ago", "3h ago", "6d ago", or from 7 days on the date in the
 * platform's short local form. A future date reads "Just now"; a date that is
 * not a valid time gives "".
 */
export function relativeTime(date: Date | string | number, now: number = Date.now()): string {
  const time = date instanceof Date ? date.getTime() : new Date(date).getTime();
  if (Number.isNaN(time)) return "";
  const minutes = Math.floor((now - time) / MINUTE_MS);
  if (minutes < 1) return "Just now";
  if (minutes < MINUTES_PER_HOUR) return `${minutes}m ago`;
  const hours = Math.floor(minutes / MINUTES_PER_HOUR);
  if (hours < HOURS_PER_DAY) return `${hours}h ago`;
  const days = Math.floor(hours / HOURS_PER_DAY);
  if (days < DAYS_SHOWN_AS_COUNT) return `${days}d ago`;
  return formatDate(time);
}
