// The timed blocks of the shown days, placed once per occurrence and keyed so
// that a series keeps its blocks from page to page: a page changes only the
// blocks whose place or look differs.
import type { DateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { daySegment, MIN_BLOCK_MINUTES, type BlockGeometry } from "./block-geometry";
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

// Occurrences are kept per month (event-days), so their segments outlive a page.
const segments = new WeakMap<EventOccurrence, Map<DateKey, Segment>>();

/** The minutes of a day an entry's block covers, or null when it draws nothing there; computed once per entry and day. */
export function blockSegment(entry: EventOccurrence, day: DateKey): Segment {
  let perDay = segments.get(entry);
  if (!perDay) {
    perDay = new Map();
    segments.set(entry, perDay);
  }
  let seg = perDay.get(day);
  if (seg === undefined) {
    const s = daySegment(entry.startTime, entry.endTime, day);
    // Always on its start day; on a later day only while it still runs (one ending at 00:00 does not).
    seg = s.endMinute > s.startMinute || sameStartDay(entry, day) ? s : null;
    perDay.set(day, seg);
  }
  return seg;
}

function sameStartDay(entry: EventOccurrence, day: DateKey): boolean {
  const d = entry.startTime;
  return d.getFullYear() === Number(day.slice(0, 4)) && d.getMonth() + 1 === Number(day.slice(5, 7)) && d.getDate() === Number(day.slice(8, 10));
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
    for (const entry of timed.get(dayKey) ?? []) {
      const seg = blockSegment(entry, dayKey);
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
