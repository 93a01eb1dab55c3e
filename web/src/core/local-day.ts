// Calendar days in a named time zone: the day an instant falls on there, and
// the instants a day spans there (23 or 25 hours across a change of clocks).
import type { DateKey } from "./ids";

const DAY_MS = 86_400_000;
// Every zone's offset is a whole number of quarter hours, so instants within
// one quarter hour share their day: the cache's bucket size.
const QUARTER_HOUR_MS = 900_000;
const CACHE_LIMIT = 100_000;

interface ZoneDays {
  parts: Intl.DateTimeFormat;
  keys: Map<number, DateKey>;
}

const zones = new Map<string, ZoneDays>();

function zoneDays(timeZone: string | undefined): ZoneDays {
  const name = timeZone ?? "";
  let entry = zones.get(name);
  if (!entry) {
    const parts = new Intl.DateTimeFormat("en-US", {
      timeZone: timeZone || undefined,
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      hourCycle: "h23",
    });
    entry = { parts, keys: new Map() };
    zones.set(name, entry);
  }
  return entry;
}

/** Whether the engine knows a zone by this name. */
export function isKnownTimeZone(timeZone: string): boolean {
  try {
    new Intl.DateTimeFormat("en-US", { timeZone });
    return true;
  } catch {
    // A RangeError is the engine's answer for an unknown zone.
    return false;
  }
}

function wallClock(ms: number, timeZone: string | undefined): { y: number; m: number; d: number; h: number; min: number } {
  const read: Record<string, number> = {};
  for (const p of zoneDays(timeZone).parts.formatToParts(ms)) if (p.type !== "literal") read[p.type] = Number(p.value);
  return { y: read.year, m: read.month, d: read.day, h: read.hour, min: read.minute };
}

/** The day key (YYYY-MM-DD) of an instant in `timeZone`; the platform's zone when none is given. */
export function dayKeyInZone(date: Date | number, timeZone?: string): DateKey {
  const ms = typeof date === "number" ? date : date.getTime();
  const entry = zoneDays(timeZone);
  const bucket = Math.floor(ms / QUARTER_HOUR_MS);
  let key = entry.keys.get(bucket);
  if (key === undefined) {
    const w = wallClock(bucket * QUARTER_HOUR_MS, timeZone);
    key = `${String(w.y).padStart(4, "0")}-${String(w.m).padStart(2, "0")}-${String(w.d).padStart(2, "0")}`;
    if (entry.keys.size >= CACHE_LIMIT) entry.keys.clear();
    entry.keys.set(bucket, key);
  }
  return key;
}

/** The day key before `key`. */
export function previousDayKey(key: DateKey): DateKey {
  return new Date(Date.parse(`${key}T00:00:00.000Z`) - DAY_MS).toISOString().slice(0, 10);
}

/** The first instant of the day `key` in `timeZone` (its midnight, or the first hour after a skipped one). */
export function dayStartInZone(key: DateKey, timeZone?: string): number {
  const wall = Date.parse(`${key}T00:00:00.000Z`);
  if (Number.isNaN(wall)) throw new RangeError(`Invalid day key ${JSON.stringify(key)}`);
  const offsetAt = (ms: number) => {
    const w = wallClock(ms, timeZone);
    return Date.UTC(w.y, w.m - 1, w.d, w.h, w.min) - Math.floor(ms / 60_000) * 60_000;
  };
  let start = wall - offsetAt(wall);
  start = wall - offsetAt(start);
  // Where the clocks skip midnight, the day begins at the first instant that lies in it.
  while (dayKeyInZone(start, timeZone) < key) start += QUARTER_HOUR_MS;
  while (dayKeyInZone(start - QUARTER_HOUR_MS, timeZone) === key) start -= QUARTER_HOUR_MS;
  return start;
}

/** The day `key` in `timeZone` as the activity log's ISO timestamps bound it, both ends included. */
export function dayRangeInZone(key: DateKey, timeZone?: string): { since: string; until: string } {
  const next = new Date(Date.parse(`${key}T00:00:00.000Z`) + DAY_MS).toISOString().slice(0, 10);
  return {
    since: new Date(dayStartInZone(key, timeZone)).toISOString(),
    until: new Date(dayStartInZone(next, timeZone) - 1).toISOString(),
  };
}
