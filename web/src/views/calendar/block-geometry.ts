// Where timed entries sit on the hour grids, one day at a time.
import type { DateKey } from "../../core/ids";
import { parseDateKey, toDateKey } from "../../core/ids";

/** Hour height of the wide week and day grids. */
export const HOUR_HEIGHT = 56;
/** Hour height of the compact timeline. */
export const COMPACT_HOUR_HEIGHT = 52;
/** The shortest duration a block is drawn for. */
export const MIN_BLOCK_MINUTES = 15;
/** Blocks are never thinner than this (week view). */
export const WEEK_MIN_BLOCK_HEIGHT = 20;
/** Blocks are never thinner than this (day view). */
export const DAY_MIN_BLOCK_HEIGHT = 22;
/** Blocks are never thinner than this (compact timeline). */
export const COMPACT_MIN_BLOCK_HEIGHT = 24;

const DAY_MINUTES = 24 * 60;

/** The minutes of `day` that an entry covers: from its start (or 0:00) to its end (or 24:00). */
export function daySegment(start: Date, end: Date, day: DateKey): { startMinute: number; endMinute: number } {
  const dayStart = parseDateKey(day);
  if (!dayStart) throw new RangeError(`Invalid day key ${JSON.stringify(day)}`);
  const nextDay = new Date(dayStart.getFullYear(), dayStart.getMonth(), dayStart.getDate() + 1);
  const minutesOf = (d: Date) => d.getHours() * 60 + d.getMinutes();
  const startMinute = start.getTime() <= dayStart.getTime() ? 0 : minutesOf(start);
  const endMinute = end.getTime() >= nextDay.getTime() ? DAY_MINUTES : end.getTime() <= dayStart.getTime() ? 0 : minutesOf(end);
  return { startMinute, endMinute: Math.max(endMinute, startMinute) };
}

/**
 * Whether a timed entry gets a block on `day`: always on its start day, on a
 * later day only when it still runs there (one ending at 00:00 does not).
 */
export function drawsOnDay(start: Date, end: Date, day: DateKey): boolean {
  const seg = daySegment(start, end, day);
  return seg.endMinute > seg.startMinute || toDateKey(start) === day;
}

/** A block's place on a grid. `rawHeight` is before the minimum height is applied. */
export interface BlockGeometry {
  top: number;
  height: number;
  rawHeight: number;
}

/**
 * The block of an entry on one day: the part of that day it covers (a first
 * day runs to 24:00, later days start at 0:00), at least 15 minutes long.
 */
export function blockGeometry(
  start: Date,
  end: Date,
  day: DateKey,
  hourHeight: number,
  minHeight: number,
): BlockGeometry {
  const seg = daySegment(start, end, day);
  const duration = Math.max(seg.endMinute - seg.startMinute, MIN_BLOCK_MINUTES);
  const rawHeight = (duration / 60) * hourHeight;
  return { top: (seg.startMinute / 60) * hourHeight, height: Math.max(rawHeight, minHeight), rawHeight };
}

/** The grid hour of a click `y` pixels below a column's top, or null outside 0..23. */
export function hourAtOffset(y: number, hourHeight: number = HOUR_HEIGHT): number | null {
  const hour = Math.floor(y / hourHeight);
  return hour >= 0 && hour <= 23 ? hour : null;
}
