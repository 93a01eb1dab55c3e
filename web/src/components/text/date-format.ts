// Date text for rows: `toLocaleDateString` and its kin build a new formatter on each call, about
// half a millisecond in WebKit, and a list draws dozens of rows. A formatter is made once per
// locale and options, in UTC, and handed the local wall-clock time: the text is then the local
// one in whatever zone the machine is in now, though the formatter outlives a change of zone.

const formats = new Map<string, Intl.DateTimeFormat>();
const MINUTE_MS = 60_000;

/**
 * The text `date.toLocaleDateString(locale, options)` gives (`toLocaleTimeString` for options
 * with only time parts), for options without a time zone or its name; "Invalid Date" for a date
 * that is not a valid time, as those give.
 */
export function formatDate(date: Date | number, locale?: string, options: Intl.DateTimeFormatOptions = {}): string {
  const time = typeof date === "number" ? date : date.getTime();
  if (Number.isNaN(time)) return "Invalid Date";
  const key = `${locale ?? ""}\u0000${JSON.stringify(options)}`;
  let format = formats.get(key);
  if (!format) formats.set(key, (format = new Intl.DateTimeFormat(locale, { ...options, timeZone: "UTC" })));
  const local = new Date(time);
  return format.format(time - local.getTimezoneOffset() * MINUTE_MS);
}
