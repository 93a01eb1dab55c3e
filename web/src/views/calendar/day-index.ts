// The calendar's per-day lists: notes, dated tasks and (expanded) events by local day.
import type { CalendarEvent, Note, Task } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { toDateKey } from "../../core/ids";
import { expandRecurrence, type EventOccurrence } from "../../core/recurrence";
import { addDays, startOfDay } from "./calendar-dates";

/** A day's entries by `DateKey`. */
export type DayIndex<T> = Map<DateKey, T[]>;

function push<T>(index: DayIndex<T>, key: DateKey, item: T): void {
  const list = index.get(key);
  if (list) list.push(item);
  else index.set(key, [item]);
}

/** Notes by day: the journal day when set, else the local day of creation; list order kept. */
export function indexNotesByDate(notes: readonly Note[]): DayIndex<Note> {
  const index: DayIndex<Note> = new Map();
  for (const note of notes) push(index, note.dailyDate || toDateKey(note.createdAt), note);
  return index;
}

/** Tasks by the local day of their due date (completed ones and subtasks included); undated ones nowhere. */
export function indexTasksByDate(tasks: readonly Task[]): DayIndex<Task> {
  const index: DayIndex<Task> = new Map();
  for (const task of tasks) if (task.dueDate) push(index, toDateKey(task.dueDate), task);
  return index;
}

/** Every event in order, repeating ones replaced by their occurrences over the window. */
export function expandEvents(events: readonly CalendarEvent[], window: { start: Date; end: Date }): EventOccurrence[] {
  const out: EventOccurrence[] = [];
  for (const event of events) {
    if (event.recurrence) out.push(...expandRecurrence(event, window.start, window.end));
    else out.push(event);
  }
  return out;
}

// A stored event with a broken date must not take the view down with it.
const MAX_LISTED_DAYS = 3660;

/**
 * Entries under every local day from their start's day to their end's day,
 * both included: an entry ending at exactly 00:00 is also listed on its end day.
 */
export function indexEventsByDate(entries: readonly EventOccurrence[]): DayIndex<EventOccurrence> {
  const index: DayIndex<EventOccurrence> = new Map();
  // Thousands of entries share a few hundred days: make each day's key text once.
  const keys = new Map<number, DateKey>();
  const keyOf = (d: Date): DateKey => {
    const code = (d.getFullYear() * 16 + d.getMonth()) * 32 + d.getDate();
    let key = keys.get(code);
    if (key === undefined) {
      key = toDateKey(d);
      keys.set(code, key);
    }
    return key;
  };
  for (const entry of entries) {
    const startMs = entry.startTime.getTime();
    const endMs = entry.endTime.getTime();
    if (Number.isNaN(startMs) || Number.isNaN(endMs)) continue;
    const firstKey = keyOf(entry.startTime);
    const lastKey = keyOf(entry.endTime);
    push(index, firstKey, entry);
    if (lastKey <= firstKey) continue;
    let day = startOfDay(entry.startTime);
    for (let i = 1; i < MAX_LISTED_DAYS; i++) {
      day = addDays(day, 1);
      const key = keyOf(day);
      push(index, key, entry);
      if (key >= lastKey) break;
    }
  }
  return index;
}

/** The series id of an occurrence id ("x_occ_3" → "x"); an id without the suffix is its own. */
export function seriesIdOf(id: string): string {
  const at = id.indexOf("_occ_");
  return at < 0 ? id : id.slice(0, at);
}

/**
 * Keys that stay from one page to the next for items of the given series, in
 * their order: the series id and which of its items in the list this is.
 */
export function seriesKeys(series: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return series.map((id) => {
    const nth = seen.get(id) ?? 0;
    seen.set(id, nth + 1);
    return `${id}#${nth}`;
  });
}

/** Whether an id names a later occurrence of a series rather than a stored event. */
export function isLaterOccurrence(id: string): boolean {
  return id.includes("_occ_");
}
