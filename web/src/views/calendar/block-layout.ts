// The timed blocks of the shown days, placed once per occurrence and keyed so
// that a series keeps its blocks from page to page: a page changes only the
// blocks whose place or look differs.
import type { DateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { MIN_BLOCK_MINUTES } from "./block-geometry";
import { formatEventTime } from "./calendar-dates";
import { seriesIdOf, seriesKeys } from "./day-index";
import type { DayLookup } from "./event-days";

/**
 * What a block shows, but for its column: its place in the day and its
 * entry's text and colour. Worked out once per occurrence and day (see
 * `placeBlocks`), so a page can tell an unchanged block by a few comparisons.
 */
export interface BlockLook {
  top: number;
  height: number;
  rawHeight: number;
  title: string;
  color: string | null;
  location: string | null;
  start: string;
  end: string;
}

/** One block of a grid: which entry, on which shown day, where. */
export interface PlacedBlock {
  /** The series id and which of its blocks in the shown days this is: the same from page to page. */
  key: string;
  entry: EventOccurrence;
  /** Index of its day among the shown days. */
  column: number;
  dayKey: DateKey;
  look: BlockLook;
}

type Segment = { startMinute: number; endMinute: number } | null;

const DAY_MINUTES = 24 * 60;
const DAY_MS = 86_400_000;

/** An entry's local start and end as day numbers and minutes of the day. */
interface EntryDays {
  startDay: number;
  startMinute: number;
  endDay: number;
  endMinute: number;
}

// Occurrences are kept per month (event-days), so what is read from their dates outlives a page.
const entryDays = new WeakMap<EventOccurrence, EntryDays>();

// A day number that ignores clock changes: the local day's date read as UTC.
function localDayNumber(d: Date): number {
  return Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / DAY_MS);
}

function keyDayNumber(key: DateKey): number {
  const n = Math.round(Date.UTC(Number(key.slice(0, 4)), Number(key.slice(5, 7)) - 1, Number(key.slice(8, 10))) / DAY_MS);
  if (Number.isNaN(n)) throw new RangeError(`Invalid day key ${JSON.stringify(key)}`);
  return n;
}

function daysOf(entry: EventOccurrence): EntryDays {
  let days = entryDays.get(entry);
  if (!days) {
    const { startTime: s, endTime: e } = entry;
    days = { startDay: localDayNumber(s), startMinute: s.getHours() * 60 + s.getMinutes(), endDay: localDayNumber(e), endMinute: e.getHours() * 60 + e.getMinutes() };
    entryDays.set(entry, days);
  }
  return days;
}

/**
 * The minutes of a day an entry's block covers (`daySegment`), or null when
 * it draws nothing there: always on its start day, on a later day only while
 * it still runs (one ending at 00:00 does not).
 */
export function blockSegment(entry: EventOccurrence, day: DateKey): Segment {
  return segmentOnDay(entry, keyDayNumber(day));
}

function segmentOnDay(entry: EventOccurrence, d: number): Segment {
  const e = daysOf(entry);
  const startMinute = e.startDay < d ? 0 : e.startMinute;
  const endMinute = e.endDay > d ? DAY_MINUTES : e.endDay < d ? 0 : e.endMinute;
  const seg = { startMinute, endMinute: Math.max(endMinute, startMinute) };
  return seg.endMinute > seg.startMinute || e.startDay === d ? seg : null;
}

/** A timed entry's block on one day, apart from the shown days it falls among. */
interface DayBlock {
  entry: EventOccurrence;
  series: string;
  look: BlockLook;
}

// The blocks of a day's list, for each day and size they were placed at. A day's list is kept
// with its month (event-days), so a page back, or a week that shares a day, places it again for nothing.
const dayBlocks = new WeakMap<readonly EventOccurrence[], Map<string, readonly DayBlock[]>>();

function blocksOfDay(list: readonly EventOccurrence[], day: number, hourHeight: number, minHeight: number): readonly DayBlock[] {
  let bySize = dayBlocks.get(list);
  if (!bySize) {
    bySize = new Map();
    dayBlocks.set(list, bySize);
  }
  const size = `${day}|${hourHeight}|${minHeight}`;
  const known = bySize.get(size);
  if (known) return known;
  const blocks: DayBlock[] = [];
  for (const entry of list) {
    const seg = segmentOnDay(entry, day);
    if (!seg) continue;
    const rawHeight = (Math.max(seg.endMinute - seg.startMinute, MIN_BLOCK_MINUTES) / 60) * hourHeight;
    const look: BlockLook = {
      top: (seg.startMinute / 60) * hourHeight,
      height: Math.max(rawHeight, minHeight),
      rawHeight,
      title: entry.title,
      color: entry.color,
      location: entry.location,
      start: blockTimeText(entry.startTime),
      end: blockTimeText(entry.endTime),
    };
    blocks.push({ entry, series: seriesIdOf(entry.id), look });
  }
  bySize.set(size, blocks);
  return blocks;
}

/**
 * The blocks of `days` (timed entries only), in the order a grid draws them:
 * by series as `seriesOrder` ranks them, then by day, then as the day lists
 * them, so that within a day later entries lie above earlier ones as before.
 */
export function placeBlocks(
  days: readonly DateKey[],
  timed: DayLookup<EventOccurrence>,
  seriesOrder: (seriesId: string) => number,
  hourHeight: number,
  minHeight: number,
): PlacedBlock[] {
  const placed: { block: DayBlock; column: number; dayKey: DateKey; rank: number }[] = [];
  days.forEach((dayKey, column) => {
    const list = timed.get(dayKey);
    if (!list) return;
    for (const block of blocksOfDay(list, keyDayNumber(dayKey), hourHeight, minHeight)) {
      placed.push({ block, column, dayKey, rank: seriesOrder(block.series) });
    }
  });
  // A stable sort: a series' blocks stay in day order.
  placed.sort((a, b) => a.rank - b.rank);
  const keys = seriesKeys(placed.map(({ block }) => block.series));
  return placed.map(({ block, column, dayKey }, i) => ({ key: keys[i], entry: block.entry, column, dayKey, look: block.look }));
}

/** The rank of each stored event's id in the loaded list; unknown ids come last. */
export function rankSeries(events: readonly { id: string }[]): (seriesId: string) => number {
  const ranks = new Map<string, number>();
  events.forEach((e, i) => ranks.set(e.id, i));
  return (id) => ranks.get(id) ?? events.length;
}

const timeTexts = new Map<number, string>();

/** `formatEventTime` for the many blocks that share a time of day: the text follows the local hour and minute only. */
export function blockTimeText(date: Date): string {
  const minute = date.getHours() * 60 + date.getMinutes();
  let text = timeTexts.get(minute);
  if (text === undefined) {
    text = formatEventTime(date);
    timeTexts.set(minute, text);
  }
  return text;
}
