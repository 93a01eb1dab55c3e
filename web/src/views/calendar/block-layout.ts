// The timed blocks of the shown days, placed once per occurrence and keyed so
// that a series keeps its blocks from page to page: a page changes only the
// blocks whose place or look differs.
import type { DateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { MIN_BLOCK_MINUTES, type BlockGeometry } from "./block-geometry";
import { formatEventTime } from "./calendar-dates";
import { seriesIdOf } from "./day-index";
import type { DayLookup } from "./event-days";

/** One block of a grid: which entry, on which shown day, where. */
export interface PlacedBlock {
  /** The series id and which of its blocks in the shown days this is: the same from page to page. */
  key: string;
  entry: EventOccurrence;
  /** Index of its day among the shown days. */
  column: number;
  dayKey: DateKey;
  geometry: BlockGeometry;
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
  const placed: { block: Omit<PlacedBlock, "key">; series: string; rank: number }[] = [];
  days.forEach((dayKey, column) => {
    const day = keyDayNumber(dayKey);
    for (const entry of timed.get(dayKey) ?? []) {
      const seg = segmentOnDay(entry, day);
      if (!seg) continue;
      const series = seriesIdOf(entry.id);
      const rawHeight = (Math.max(seg.endMinute - seg.startMinute, MIN_BLOCK_MINUTES) / 60) * hourHeight;
      const geometry = { top: (seg.startMinute / 60) * hourHeight, height: Math.max(rawHeight, minHeight), rawHeight };
      placed.push({ block: { entry, column, dayKey, geometry }, series, rank: seriesOrder(series) });
    }
  });
  // A stable sort: a series' blocks stay in day order.
  placed.sort((a, b) => a.rank - b.rank);
  const nth = new Map<string, number>();
  return placed.map(({ block, series }) => {
    const n = nth.get(series) ?? 0;
    nth.set(series, n + 1);
    return { key: `${series}#${n}`, ...block };
  });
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
