// Filling a template's placeholders with the local date and time and a title.

// Written exactly so, with no spaces inside the braces.
const TEMPLATE_PLACEHOLDERS = Object.freeze({
  date: "{{date}}",
  time: "{{time}}",
  dayOfWeek: "{{day_of_week}}",
  title: "{{title}}",
});

const LONG_DATE: Intl.DateTimeFormatOptions = { weekday: "long", year: "numeric", month: "long", day: "numeric" };
const HOUR_MINUTE: Intl.DateTimeFormatOptions = { hour: "2-digit", minute: "2-digit" };
const WEEKDAY: Intl.DateTimeFormatOptions = { weekday: "long" };

/**
 * The locale of the page (the web view follows the system's interface language), or undefined
 * for the runtime's default when that language is no valid tag: a desktop session under the
 * POSIX locale reports "C", which every date formatter rejects with a RangeError.
 */
export function pageLocale(): string | undefined {
  const language = typeof navigator !== "undefined" ? navigator.language : undefined;
  if (!language) return undefined;
  try {
    return Intl.getCanonicalLocales(language)[0];
  } catch {
    // A language tag the engine cannot read: its own default locale is used.
    return undefined;
  }
}

// Some platform data puts a narrow or no-break space before "AM"/"PM"; notes get a plain one,
// so that what the user types finds what the template wrote.
function plainSpaces(text: string): string {
  return text.replace(/[\u00a0\u202f]/g, " ");
}

/**
 * Replaces {{date}}, {{time}}, {{day_of_week}} and then {{title}} in a template text. The date and
 * weekday are those of `day` when given (a journal entry for another day), else of today; the time
 * is always the current local time. The title goes in last and unchanged, so placeholder text
 * inside it stays as written.
 */
export function resolveTemplatePlaceholders(text: string, title = "", day?: Date): string {
  const now = new Date();
  const dateOf = day ?? now;
  const locale = pageLocale();
  const date = plainSpaces(dateOf.toLocaleDateString(locale, LONG_DATE));
  const time = plainSpaces(now.toLocaleTimeString(locale, HOUR_MINUTE));
  const weekday = dateOf.toLocaleDateString(locale, WEEKDAY);
  // Function replacements: a "$" in a value is text, not a replacement pattern.
  return text
    .replaceAll(TEMPLATE_PLACEHOLDERS.date, () => date)
    .replaceAll(TEMPLATE_PLACEHOLDERS.time, () => time)
    .replaceAll(TEMPLATE_PLACEHOLDERS.dayOfWeek, () => weekday)
    .replaceAll(TEMPLATE_PLACEHOLDERS.title, () => title);
}
