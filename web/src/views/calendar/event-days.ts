// The calendar's events by day, built one month at a time and kept between
// pages: paging expands and indexes only a month not seen before, and an
// edited event is expanded again alone. A month grid's days in the months
// beside its own are first read as those days alone, so a first screen does
// not expand two whole months for a few days at its edges.
import type { CalendarEvent } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { expandRecurrence, type EventOccurrence } from "../../core/recurrence";
import { monthGridDays } from "./calendar-dates";
import type { DayIndex } from "./day-index";

/** Entries by day, read one day at a time (a `DayIndex` is one). */
export interface DayLookup<T> {
  get(key: DateKey): readonly T[] | undefined;
}

// Months whose occurrences stay cached: the window's three and a few pages around them.
const CACHED_MONTHS = 12;
// Edge parts of months (a grid's days before and after its month), until their months are built whole.
const CACHED_PARTS = 4;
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

/** The year, month (0-11) and day of the month of a day's key. */
function dateOfKey(key: DateKey): { year: number; month: number; day: number } {
  return { year: Number(key.slice(0, 4)), month: Number(key.slice(5, 7)) - 1, day: Number(key.slice(8, 10)) };
}

/** Some days of a month, by day of the month, both included. */
interface MonthPart {
  first: number;
  last: number;
}

/** All the days of a month (0-11). */
function wholeMonth(year: number, month: number): MonthPart {
  return { first: 1, last: new Date(year, month + 1, 0).getDate() };
}

/** The range an expansion of some days of a month covers, with the window's end-of-day convention (23:59:59). */
function partRange(year: number, month: number, part: MonthPart): { start: Date; end: Date } {
  return { start: new Date(year, month, part.first, 0, 0, 0), end: new Date(year, month, part.last, 23, 59, 59) };
}

function partKey(year: number, month: number, part: MonthPart): string {
  return `${monthKey(year, month)}:${part.first}-${part.last}`;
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
  /** The value held for `key`, made by `make` and held when there is none. */
  getOrAdd(key: string, make: () => V): V {
    let value = this.get(key);
    if (value === undefined) {
      value = make();
      this.set(key, value);
    }
    return value;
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
  private readonly parts = new MonthCache<WeakMap<CalendarEvent, CachedOccurrences>>(CACHED_PARTS);

  /** The occurrences of a repeating event that overlap a month (month 0-11), or only its days `part`. */
  occurrencesIn(event: CalendarEvent, year: number, month: number, part?: MonthPart): readonly EventOccurrence[] {
    const signature = signatureOf(event);
    // The whole month's, where kept, holds the part's too (an index lists each entry on its part's days alone).
    const whole = part && this.months.get(monthKey(year, month))?.get(event);
    if (whole && whole.signature === signature) return whole.list;
    const [cache, key] = part ? [this.parts, partKey(year, month, part)] : [this.months, monthKey(year, month)];
    const perEvent = cache.getOrAdd(key, () => new WeakMap());
    const cached = perEvent.get(event);
    if (cached && cached.signature === signature) return cached.list;
    const range = partRange(year, month, part ?? wholeMonth(year, month));
    const list = expandRecurrence(event, range.start, range.end);
    perEvent.set(event, { signature, list });
    return list;
  }
}

/**
 * One month's day index: each entry under every day of the month from its
 * start's day to its end's day, both included, in the order of `events`
 * (a series in the order of its steps). With `expandSeries` false the month
 * lies outside the window and holds single events only. With `part`, only
 * those days of the month, each listed as in the whole month's index.
 */
export function indexMonth(
  events: readonly CalendarEvent[],
  year: number,
  month: number,
  occurrences: OccurrenceCache,
  expandSeries: boolean,
  part?: MonthPart,
): DayIndex<EventOccurrence> {
  const { first: firstDate, last: lastDate } = part ?? wholeMonth(year, month);
  const first = dayNumber(new Date(year, month, firstDate));
  const last = first + lastDate - firstDate;
  const dayOf = dayReader(year, month);
  // A single event touches the days when it starts before the day after them and ends on or after their first.
  const partStart = new Date(year, month, firstDate).getTime();
  const afterPart = new Date(year, month, lastDate + 1).getTime();
  const keys: DateKey[] = [];
  for (let d = firstDate; d <= lastDate; d++) keys.push(`${year}-${pad2(month + 1)}-${pad2(d)}`);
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
      for (const entry of occurrences.occurrencesIn(event, year, month, part)) place(entry);
    } else if (event.startTime.getTime() < afterPart && event.endTime.getTime() >= partStart) {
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
  private readonly partIndexes = new MonthCache<DayIndex<EventOccurrence>>(CACHED_PARTS);
  private events: readonly CalendarEvent[] = [];
  // Whether a month of these events has its series expanded whole.
  private builtWhole = false;

  /** Takes the current stored events; the same list keeps every cache. */
  setEvents(events: readonly CalendarEvent[]): void {
    if (events === this.events) return;
    this.events = events;
    this.monthIndexes.clear();
    this.partIndexes.clear();
    this.builtWhole = false;
  }

  /** The day index of a month (0-11); series are expanded only when `expandSeries` is set. */
  month(year: number, month: number, expandSeries: boolean): DayIndex<EventOccurrence> {
    const key = `${monthKey(year, month)}${expandSeries ? "" : ":single"}`;
    return this.monthIndexes.getOrAdd(key, () => {
      if (expandSeries) this.builtWhole = true;
      return indexMonth(this.events, year, month, this.occurrences, expandSeries);
    });
  }

  /** The day index of the days `part` of a month (0-11), series expanded for those days alone. */
  private monthPart(year: number, month: number, part: MonthPart): DayIndex<EventOccurrence> {
    return this.partIndexes.getOrAdd(partKey(year, month, part), () => indexMonth(this.events, year, month, this.occurrences, true, part));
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
   * events on any day. Each read indexes its month at most once. The first
   * lookup of these events (the first screen, or the one after a change)
   * reads the days the middle month's grid shows of the months beside it as
   * those days alone; later ones, as the pages after it, read whole months,
   * which the page built ahead when it was idle.
   */
  lookup(window: { start: Date; end: Date }): DayLookup<EventOccurrence> {
    const from = window.start.getFullYear() * 12 + window.start.getMonth();
    const to = window.end.getFullYear() * 12 + window.end.getMonth();
    const edges = !this.builtWhole && to - from === 2 ? gridEdges(window.start.getFullYear(), window.start.getMonth() + 1) : null;
    return {
      get: (key: DateKey) => {
        const { year, month, day } = dateOfKey(key);
        if (!Number.isInteger(year) || !Number.isInteger(month)) return undefined;
        const n = year * 12 + month;
        const inWindow = n >= from && n <= to;
        // A day of the middle month's grid in a month beside it, while that month is not built whole.
        if (edges && inWindow && n !== from + 1 && !this.monthIndexes.has(monthKey(year, month))) {
          const part = n === from ? edges.before : edges.after;
          if (part && day >= part.first && day <= part.last) return this.monthPart(year, month, part).get(key);
        }
        return this.month(year, month, inWindow).get(key);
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

/** The days that a month's grid shows of the month before it and of the month after it (`month` may run past 11). */
function gridEdges(year: number, month: number): { before: MonthPart | null; after: MonthPart | null } {
  const grid = monthGridDays(year, month);
  const first = grid[0];
  const last = grid[grid.length - 1];
  const shown = new Date(year, month, 1).getMonth();
  return {
    before: first.getMonth() !== shown ? { first: first.getDate(), last: new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate() } : null,
    after: last.getMonth() !== shown ? { first: 1, last: last.getDate() } : null,
  };
}
