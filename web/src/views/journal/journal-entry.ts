// Finding and creating the journal note of a day.
import type { DataProvider } from "../../core/provider";
import type { Note, Tag } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { getPersonalTag, originLock } from "../../core/system-tags";
import { getDailyTemplateContent } from "../../core/templates";
import type { SelectedDay } from "./today-date";

// One creation per store and day at a time: a Today that is left and opened
// again (`/` then `/today`) while the first is still creating must find that
// note, not make a second one.
const creating = new WeakMap<DataProvider, Map<DateKey, Promise<Note>>>();

/**
 * The journal note of the day, created from the daily template named `templateName` when the
 * day has none. The template's placeholders carry the day's date; the note starts with the
 * system tag when `tags` holds it. No activity is recorded for it.
 */
export function ensureJournalEntry(
  provider: DataProvider,
  day: Pick<SelectedDay, "date" | "key" | "longForm">,
  templateName: string,
  tags: readonly Tag[],
): Promise<Note> {
  let byDay = creating.get(provider);
  if (!byDay) {
    byDay = new Map();
    creating.set(provider, byDay);
  }
  const inFlight = byDay.get(day.key);
  if (inFlight) return inFlight;
  // Under an origin-wide lock: two tabs opening the day together would each find no entry.
  const run = originLock(`quillmoor-journal-${day.key}`, async () => {
    const existing = await provider.getDailyNote(day.key);
    if (existing) return existing;
    const content = await getDailyTemplateContent(provider, templateName, "", day.date);
    const personal = getPersonalTag(tags);
    return provider.createNote({
      title: day.longForm,
      content,
      format: "markdown",
      dailyDate: day.key,
      tagIds: personal ? [personal.id] : [],
    });
  }).finally(() => byDay.delete(day.key));
  byDay.set(day.key, run);
  return run;
}
