// A long day title (weekday, day, month in full and year) split so that a header too
// narrow for all of it shortens the weekday and keeps the date with its year.

/** The long weekday with its separator, the long date without it, and their order in the locale. */
export interface DayTitleParts {
  weekday: string;
  date: string;
  weekdayFirst: boolean;
}

const LONG_DAY: Intl.DateTimeFormatOptions = { weekday: "long", month: "long", day: "numeric", year: "numeric" };

/**
 * The parts of `date`'s long title in the locale's own order. A locale that writes the
 * weekday amid the date gives it all as the date.
 */
export function dayTitleParts(date: Date, locale?: string): DayTitleParts {
  const parts = new Intl.DateTimeFormat(locale, LONG_DAY).formatToParts(date);
  const text = (list: Intl.DateTimeFormatPart[]) => list.map((p) => p.value).join("");
  const separator = (p: Intl.DateTimeFormatPart | undefined) => p?.type === "literal" && /^[\s,]+$/u.test(p.value);
  const at = parts.findIndex((p) => p.type === "weekday");
  if (at === 0) {
    const end = separator(parts[1]) ? 2 : 1;
    return { weekday: text(parts.slice(0, end)), date: text(parts.slice(end)), weekdayFirst: true };
  }
  if (at === parts.length - 1) {
    const start = separator(parts[at - 1]) ? at - 1 : at;
    return { weekday: text(parts.slice(start)), date: text(parts.slice(0, start)), weekdayFirst: false };
  }
  return { weekday: "", date: text(parts), weekdayFirst: true };
}
