// The calendar's events by day, built one month at a time and kept between
// pages: paging expands and indexes only a month not seen before, and an
// edited event is expanded again alone.
import type { CalendarEvent } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { expandRecurrence, type EventOccurrence } from "../../core/recurrence";
import type { DayIndex } from "./day-index";

/** Entries by day, read one day at a time (a `DayIndex` is one). */
export interface DayLookup<T> {
  get(key: DateKey): readonly T[] | undefined;
}

// Months whose occurrences stay cached: the window's three and a few pages around them.
const CACHED_MONTHS = 12;
// A stored event with a broken date must not take the view down with it (as in the whole-window index).
const MAX_LISTED_DAYS = 3660;
const DAY_MS = 86_400_000;

interface CachedOccurrences {
  signature: string;
  list: readonly EventOccurrence[];
}

// What the expansion of a series depends on besides its identity: a rule or
// date written into the record in place must not answer from the cache.
function signatureOf(event: CalendarEvent): string {
  return `${event.recurrence}|${event.startTime.getTime()}|${event.endTime.getTime()}|${event.allDay}|${event.updatedAt.getTime()}`;
}

/** A month as "year-month" (month 0-11), the key of the caches. */
function monthKey(year: number, month: number): string {
  return `${year}-${month}`;
}

function monthOfDateKey(key: DateKey): { year: number; month: number } {
  return { year: Number(key.slice(0, 4)), month: Number(key.slice(5, 7)) - 1 };
}

/** The range a month's expansion covers, with the window's end-of-day convention (23:59:59). */
function monthRange(year: number, month: number): { start: Date; end: Date } {
  return { start: new Date(year, month, 1, 0, 0, 0), end: new Date(year, month + 1, 0, 23, 59, 59) };
}

// A day number that ignores clock changes: the local day's date read as UTC.
function dayNumber(date: Date): number {
  return Math.round(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / DAY_MS);
}

/**
 * `dayNumber` for instants from the day before a month (0-11) to the day
 * after it, read from the starts of those days: a month's thousands of
 * entries then need no local date each. Other instants ask `dayNumber`.
 */
function dayReader(year: number, month: number): (ms: number, date: Date) => number {
  const firstDay = Math.round(Date.UTC(year, month, 0) / DAY_MS);
  // A local day starts at its midnight, or where a clock change skips it, at the first instant after.
  const starts: number[] = [];
  const daysIn = new Date(year, month + 1, 0).getDate();
  for (let d = 0; d <= daysIn + 2; d++) starts.push(new Date(year, month, d).getTime());
  const lastIndex = starts.length - 2;
  return (ms, date) => {
    if (!(ms >= starts[0] && ms < starts[lastIndex + 1])) return dayNumber(date);
    // Days are 23 to 25 hours long: the estimate is a hint that the steps correct.
    let i = Math.min(lastIndex, Math.floor((ms - starts[0]) / DAY_MS));
    while (ms < starts[i]) i--;
    while (ms >= starts[i + 1]) i++;
    return firstDay + i;
  };
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** A least-recently-used map of months. */
class MonthCache<V> {
  private readonly entries = new Map<string, V>();
  constructor(private readonly limit: number) {}
  get(key: string): V | undefined {
    const value = this.entries.get(key);
    if (value !== undefined) {
      this.entries.delete(key);
      this.entries.set(key, value);
    }
    return value;
  }
  set(key: string, value: V): void {
    this.entries.delete(key);
    this.entries.set(key, value);
    if (this.entries.size > this.limit) {
      const oldest = this.entries.keys().next().value;
      if (oldest !== undefined) this.entries.delete(oldest);
    }
  }
  /** Whether a month is held, without counting as a use. */
  has(key: string): boolean {
    return this.entries.has(key);
  }
  clear(): void {
    this.entries.clear();
  }
}

/**
 * Each series' occurrences per month, reused while the series record is the
 * same object with the same rule and dates; `expandRecurrence` computes them.
 */
export class OccurrenceCache {
  private readonly months = new MonthCache<WeakMap<CalendarEvent, CachedOccurrences>>(CACHED_MONTHS);

  /** The occurrences of a repeating event that overlap a month (month 0-11). */
  occurrencesIn(event: CalendarEvent, year: number, month: number): readonly EventOccurrence[] {
    const key = monthKey(year, month);
    let perEvent = this.months.get(key);
    if (!perEvent) {
      perEvent = new WeakMap();
      this.months.set(key, perEvent);
    }
    const signature = signatureOf(event);
    const cached = perEvent.get(event);
    if (cached && cached.signature === signature) return cached.list;
    const range = monthRange(year, month);
    const list = expandRecurrence(event, range.start, range.end);
    perEvent.set(event, { signature, list });
    return list;
  }
}

/**
 * One month's day index: each entry under every day of the month from its
 * start's day to its end's day, both included, in the order of `events`
 * (a series in the order of its steps). With `expandSeries` false the month
 * lies outside the window and holds single events only.
 */
export function indexMonth(
  events: readonly CalendarEvent[],
  year: number,
  month: number,
  occurrences: OccurrenceCache,
  expandSeries: boolean,
): DayIndex<EventOccurrence> {
  const daysIn = new Date(year, month + 1, 0).getDate();
  const first = dayNumber(new Date(year, month, 1));
  const last = first + daysIn - 1;
  const dayOf = dayReader(year, month);
  // A single event touches the month when it starts before the next month and ends on or after the month's start.
  const monthStart = new Date(year, month, 1).getTime();
  const nextMonthStart = new Date(year, month + 1, 1).getTime();
  const keys: DateKey[] = [];
  for (let d = 1; d <= daysIn; d++) keys.push(`${year}-${pad2(month + 1)}-${pad2(d)}`);
  const lists: EventOccurrence[][] = keys.map(() => []);
  // An occurrence overlapping two months comes from both months' expansions; each lists it on its own days only.
  const place = (entry: EventOccurrence) => {
    const startMs = entry.startTime.getTime();
    const endMs = entry.endTime.getTime();
    if (Number.isNaN(startMs) || Number.isNaN(endMs)) return;
    const startDay = dayOf(startMs, entry.startTime);
    const endDay = Math.max(startDay, Math.min(dayOf(endMs, entry.endTime), startDay + MAX_LISTED_DAYS - 1));
    const from = Math.max(startDay, first);
    const to = Math.min(endDay, last);
    for (let day = from; day <= to; day++) lists[day - first].push(entry);
  };
  for (const event of events) {
    if (event.recurrence) {
      if (!expandSeries) continue;
      for (const entry of occurrences.occurrencesIn(event, year, month)) place(entry);
    } else if (event.startTime.getTime() < nextMonthStart && event.endTime.getTime() >= monthStart) {
      place(event);
    }
  }
  const index: DayIndex<EventOccurrence> = new Map();
  lists.forEach((list, i) => {
    if (list.length > 0) index.set(keys[i], list);
  });
  return index;
}

/**
 * The events of the calendar by day, for one list of stored events. Months
 * are indexed on their first read and kept; `setEvents` with a new list
 * drops the month indexes but not the occurrences of unchanged series.
 */
export class EventDays {
  private readonly occurrences = new OccurrenceCache();
  private readonly monthIndexes = new MonthCache<DayIndex<EventOccurrence>>(CACHED_MONTHS * 2);
  private events: readonly CalendarEvent[] = [];

  /** Takes the current stored events; the same list keeps every cache. */
  setEvents(events: readonly CalendarEvent[]): void {
    if (events === this.events) return;
    this.events = events;
    this.monthIndexes.clear();
  }

  /** The day index of a month (0-11); series are expanded only when `expandSeries` is set. */
  month(year: number, month: number, expandSeries: boolean): DayIndex<EventOccurrence> {
    const key = `${monthKey(year, month)}${expandSeries ? "" : ":single"}`;
    let index = this.monthIndexes.get(key);
    if (!index) {
      index = indexMonth(this.events, year, month, this.occurrences, expandSeries);
      this.monthIndexes.set(key, index);
    }
    return index;
  }

  /**
   * Indexes, with their series, the months of a window that no read has
   * needed yet and the month on either side of it: the months the next page
   * back or forward needs, so that a page finds them built. Gives whether
   * there was anything to build.
   */
  prepareAround(window: { start: Date; end: Date }): boolean {
    let built = false;
    const last = new Date(window.end.getFullYear(), window.end.getMonth() + 1, 1);
    for (let m = new Date(window.start.getFullYear(), window.start.getMonth() - 1, 1); m <= last; m = new Date(m.getFullYear(), m.getMonth() + 1, 1)) {
      if (this.monthIndexes.has(monthKey(m.getFullYear(), m.getMonth()))) continue;
      this.month(m.getFullYear(), m.getMonth(), true);
      built = true;
    }
    return built;
  }

  /**
   * A lookup by day over an expansion window: series occur inside it, single
   * events on any day. Each read indexes its month at most once.
   */
  lookup(window: { start: Date; end: Date }): DayLookup<EventOccurrence> {
    const from = window.start.getFullYear() * 12 + window.start.getMonth();
    const to = window.end.getFullYear() * 12 + window.end.getMonth();
    return {
      get: (key: DateKey) => {
        const { year, month } = monthOfDateKey(key);
        if (!Number.isInteger(year) || !Number.isInteger(month)) return undefined;
        const n = year * 12 + month;
        return this.month(year, month, n >= from && n <= to).get(key);
      },
    };
  }
}

/**
 * Narrows lookups to the entries `keep` accepts. Each day's list is filtered
 * once, also across lookups: a page reuses what the month it keeps had.
 */
export function createDayFilter<T>(keep: (item: T) => boolean): (source: DayLookup<T>) => DayLookup<T> {
  const filtered = new WeakMap<readonly T[], readonly T[]>();
  return (source) => ({
    get: (key: DateKey) => {
      const list = source.get(key);
      if (!list) return undefined;
      let kept = filtered.get(list);
      if (!kept) {
        kept = list.filter(keep);
        filtered.set(list, kept);
      }
      return kept.length > 0 ? kept : undefined;
    },
  });
}
