import type { CalendarEvent } from "./records";

/** The four frequencies the calendar writes; `parseRRule` keeps any other value as written. */
export type RecurrenceFrequency = "DAILY" | "WEEKLY" | "MONTHLY" | "YEARLY";

/** Two-letter weekday codes of a `BYDAY` list. */
export type WeekdayCode = "SU" | "MO" | "TU" | "WE" | "TH" | "FR" | "SA";

/** A repeating rule as read from, and written to, the `recurrence` text of an event. */
export interface RecurrenceRule {
  /** "DAILY", "WEEKLY", "MONTHLY" or "YEARLY"; an unknown value repeats nothing. */
  freq: RecurrenceFrequency | (string & {});
  /** Periods between steps; a value below 1, or not whole, repeats nothing. */
  interval: number;
  /** Weekly only: the weekdays of the series; weeks run Monday to Sunday whatever the order written. */
  byDay?: string[];
  /** Weekly with an interval: the weekday the counted weeks start on; Monday when absent. */
  wkst?: string;
  /** Kept for the round trip; selects nothing (a monthly series repeats on its start's day of the month). */
  byMonthDay?: number;
  /** The series ends after this many occurrences. */
  count?: number;
  /** No occurrence starts after this instant (23:59:59 local time of the named day when read from text). */
  until?: Date;
}

/** A copy of a repeating event standing for one of its occurrences; `id` is the event's id, plus "_occ_" and the step number after step 0. */
export type EventOccurrence = CalendarEvent;

/** Local weekday numbers (as `Date.getDay` gives them) of the weekday codes. */
export const WEEKDAY_INDEX: Readonly<Record<WeekdayCode, number>> = {
  SU: 0,
  MO: 1,
  TU: 2,
  WE: 3,
  TH: 4,
  FR: 5,
  SA: 6,
};

/** Steps an expansion may walk inside the requested range when the caller names no bound. */
export const DEFAULT_MAX_STEPS = 200;

// Steps walked before the range, or months counted towards COUNT, only to
// reach the range: the skip arithmetic keeps these to a handful, the caps only
// guarantee that a pathological rule still ends.
const LEAD_IN_CAP = 100_000;
const MONTH_COUNT_CAP = 1_000_000;

const LEADING_INTEGER = /^[+-]?\d+/;
const UNTIL_DIGITS = /^(\d{4})(\d{2})(\d{2})/;

/** Reads rule text such as "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10"; never fails, ignoring what it cannot use. */
export function parseRRule(text: string): RecurrenceRule {
  const rule: RecurrenceRule = { freq: "DAILY", interval: 1 };
  for (const piece of text.split(";")) {
    const eq = piece.indexOf("=");
    if (eq < 0) continue;
    const key = piece.slice(0, eq);
    const rest = piece.slice(eq + 1);
    const secondEq = rest.indexOf("=");
    const value = secondEq < 0 ? rest : rest.slice(0, secondEq);
    switch (key) {
      case "FREQ":
        if (value !== "") rule.freq = value;
        break;
      case "INTERVAL": {
        const n = leadingInteger(value);
        if (n !== undefined) rule.interval = n;
        break;
      }
      case "BYMONTHDAY": {
        const n = leadingInteger(value);
        if (n !== undefined) rule.byMonthDay = n;
        break;
      }
      case "COUNT": {
        const n = leadingInteger(value);
        if (n !== undefined) rule.count = n;
        break;
      }
      case "BYDAY": {
        const codes = value.split(",").filter((code) => code !== "");
        if (codes.length > 0) rule.byDay = codes;
        break;
      }
      case "WKST":
        if (value !== "") rule.wkst = value;
        break;
      case "UNTIL": {
        const until = readUntil(value);
        if (until) rule.until = until;
        break;
      }
    }
  }
  return rule;
}

/** Writes a rule as text in the key order FREQ, INTERVAL, BYDAY, WKST, BYMONTHDAY, COUNT, UNTIL (a day, no time); WKST only when not Monday. */
export function toRRule(rule: RecurrenceRule): string {
  const parts = [`FREQ=${rule.freq}`];
  if (rule.interval > 1) parts.push(`INTERVAL=${rule.interval}`);
  if (rule.byDay != null && rule.byDay.length > 0) parts.push(`BYDAY=${rule.byDay.join(",")}`);
  if (rule.wkst != null && rule.wkst !== "MO") parts.push(`WKST=${rule.wkst}`);
  if (rule.byMonthDay != null) parts.push(`BYMONTHDAY=${rule.byMonthDay}`);
  if (rule.count != null) parts.push(`COUNT=${rule.count}`);
  if (rule.until != null && !Number.isNaN(rule.until.getTime())) {
    const u = rule.until;
    parts.push(`UNTIL=${pad(u.getFullYear(), 4)}${pad(u.getMonth() + 1, 2)}${pad(u.getDate(), 2)}`);
  }
  return parts.join(";");
}

/**
 * Expands a repeating event into the occurrences that overlap [rangeStart, rangeEnd], in step order.
 * An event without a rule comes back alone. Steps before the range are skipped without counting
 * against `maxSteps`, which bounds the steps walked from the first occurrence that reaches the range.
 */
export function expandRecurrence(
  event: CalendarEvent,
  rangeStart: Date,
  rangeEnd: Date,
  maxSteps: number = DEFAULT_MAX_STEPS,
): EventOccurrence[] {
  if (event.recurrence == null || event.recurrence === "") return [event];
  const occurrences: EventOccurrence[] = [];
  const startMs = event.startTime.getTime();
  const endMs = event.endTime.getTime();
  const fromMs = rangeStart.getTime();
  const toMs = rangeEnd.getTime();
  if (!(maxSteps >= 1) || [startMs, endMs, fromMs, toMs].some(Number.isNaN)) return occurrences;

  const rule = parseRRule(event.recurrence);
  const origin = localParts(event.startTime);
  const durationMs = endMs - startMs;
  const untilMs = rule.until != null ? rule.until.getTime() : Infinity;
  let count = rule.count;
  const movable = isFrequency(rule.freq) && Number.isInteger(rule.interval) && rule.interval >= 1;
  // A rule that cannot move its cursor happens once, at the series start.
  if (!movable) count = Math.min(count ?? 1, 1);

  // Occurrences whose start lies before this instant end before the range, whatever the clocks do.
  const skipTo = localParts(new Date(fromMs - Math.max(durationMs, 0) - 2 * DAY_MS));
  const cursor = createCursor(movable ? rule : { freq: "DAILY", interval: 1 }, origin, skipTo, count !== undefined);
  if (cursor === null) return occurrences;

  // All-day occurrences end at their own local end time, not a fixed number of milliseconds later.
  const endParts = event.allDay ? localParts(event.endTime) : origin;
  const endDayDelta = dayNumber(endParts.y, endParts.m, endParts.d) - origin.day;
  // A local date's instants lie within a day of its UTC midnight, or of the next one (zones
  // differ from UTC by less than a day, a skipped hour or day only moves a time later): steps
  // clear of the range are settled by their day alone, with no date built.
  const margin = DAY_MS;
  const latestEndAfterDay = event.allDay ? (endDayDelta + 1) * DAY_MS + margin : DAY_MS + margin + durationMs;

  let occurred = cursor.before;
  let reached = false;
  let stepsInRange = 0;
  let leadIn = 0;
  for (;;) {
    if (count !== undefined && occurred >= count) break;
    if (reached ? stepsInRange >= maxSteps : leadIn >= LEAD_IN_CAP) break;
    if (cursor.occurs) {
      const dayMs = (origin.day + cursor.dayOffset) * DAY_MS;
      if (dayMs - margin > toMs || dayMs - margin > untilMs) break;
      if (dayMs + latestEndAfterDay < fromMs) {
        // Ends before the range: it counts toward COUNT only.
        occurred++;
      } else {
        const start = localDate(origin.y, origin.m, origin.d + cursor.dayOffset, origin);
        const sMs = start.getTime();
        if (sMs > toMs || sMs > untilMs) break;
        occurred++;
        const end = event.allDay
          ? localDate(origin.y, origin.m, origin.d + cursor.dayOffset + endDayDelta, endParts)
          : new Date(sMs + durationMs);
        if (end.getTime() >= fromMs) {
          reached = true;
          const step = cursor.step;
          occurrences.push({
            ...event,
            id: step === 0 ? event.id : `${event.id}_occ_${step}`,
            startTime: start,
            endTime: end,
          });
        }
      }
    }
    if (reached) stepsInRange++;
    else leadIn++;
    cursor.advance();
  }
  return occurrences;
}

const DAY_MS = 86_400_000;

interface LocalParts {
  y: number;
  m: number;
  d: number;
  h: number;
  min: number;
  s: number;
  ms: number;
  weekday: number;
  /** Days since 1970-01-01 of the local calendar day. */
  day: number;
}

/** Walks the steps of one rule as local calendar day offsets from the series start. */
interface StepCursor {
  step: number;
  dayOffset: number;
  occurs: boolean;
  /** Occurrences of the series before the cursor's first step. */
  before: number;
  advance(): void;
}

function isFrequency(freq: string): freq is RecurrenceFrequency {
  return freq === "DAILY" || freq === "WEEKLY" || freq === "MONTHLY" || freq === "YEARLY";
}

/**
 * Places a cursor on a step that starts before `skipTo`, as late as the rule allows, so that no
 * earlier step can reach the range. `needBefore` asks for the exact number of earlier occurrences
 * (only COUNT needs it). Gives null for a rule that can never occur.
 */
function createCursor(
  rule: RecurrenceRule,
  origin: LocalParts,
  skipTo: LocalParts,
  needBefore: boolean,
): StepCursor | null {
  const daysAhead = skipTo.day - origin.day;
  const interval = rule.interval;
  if (rule.freq === "DAILY" || (rule.freq === "WEEKLY" && (rule.byDay?.length ?? 0) === 0)) {
    const period = rule.freq === "DAILY" ? interval : 7 * interval;
    const first = Math.max(0, Math.floor(daysAhead / period) - 1);
    return {
      step: first,
      dayOffset: first * period,
      occurs: true,
      before: first,
      advance() {
        this.step++;
        this.dayOffset += period;
      },
    };
  }
  if (rule.freq === "WEEKLY") {
    const weekStart = rule.wkst != null ? (weekdayIndex(rule.wkst) ?? WEEKDAY_INDEX.MO) : WEEKDAY_INDEX.MO;
    return weekdayCursor(rule.byDay ?? [], interval, weekStart, origin, daysAhead);
  }
  const monthStep = rule.freq === "MONTHLY" ? interval : 12 * interval;
  return monthCursor(monthStep, origin, skipTo, needBefore);
}

function weekdayCursor(
  byDay: string[],
  interval: number,
  weekStart: number,
  origin: LocalParts,
  daysAhead: number,
): StepCursor | null {
  const days = new Set<number>();
  for (const code of byDay) {
    const index = weekdayIndex(code);
    if (index !== undefined) days.add(index);
  }
  if (days.size === 0) return null;
  // Weeks start on WKST (Monday unless the rule names another day) and are counted from the
  // week holding the series start, whatever the order of the day list.
  const anchor = weekStart;
  const jump = interval > 1 ? 7 * (interval - 1) : 0;
  // Steps 0..lead-1 fill the days up to the first week start after the series start; from there
  // the walk covers whole weeks of seven steps, each followed by the weeks the interval skips.
  const lead = (anchor - origin.weekday + 7) % 7 || 7;
  let leadOccurrences = 0;
  for (let j = 0; j < lead; j++) if (days.has((origin.weekday + j) % 7)) leadOccurrences++;
  const weeksIn = Math.floor((daysAhead - lead - jump) / (7 * interval)) - 1;

  const cursor: StepCursor = {
    step: 0,
    dayOffset: 0,
    occurs: days.has(origin.weekday),
    before: 0,
    advance() {
      this.step++;
      this.dayOffset++;
      const weekday = (origin.weekday + this.dayOffset) % 7;
      if (jump > 0 && weekday === anchor) this.dayOffset += jump;
      this.occurs = days.has((origin.weekday + this.dayOffset) % 7);
    },
  };
  if (weeksIn >= 0) {
    cursor.step = lead + 7 * weeksIn;
    cursor.dayOffset = lead + jump + 7 * interval * weeksIn;
    cursor.occurs = days.has(anchor);
    cursor.before = leadOccurrences + weeksIn * days.size;
  }
  return cursor;
}

// A month that lacks the start's day of the month is skipped; the series keeps that day.
function monthCursor(
  monthStep: number,
  origin: LocalParts,
  skipTo: LocalParts,
  needBefore: boolean,
): StepCursor | null {
  const originMonth = origin.y * 12 + origin.m;
  const monthsAhead = skipTo.y * 12 + skipTo.m - originMonth;
  const first = Math.max(0, Math.floor(monthsAhead / monthStep) - 1);
  const hasDay = (step: number): boolean => {
    const month = originMonth + step * monthStep;
    return origin.d <= daysInMonth(Math.floor(month / 12), mod(month, 12));
  };
  let before = first;
  if (needBefore && origin.d > 28) {
    if (first > MONTH_COUNT_CAP) return null;
    before = 0;
    for (let k = 0; k < first; k++) if (hasDay(k)) before++;
  }
  const place = (cursor: StepCursor): void => {
    cursor.occurs = hasDay(cursor.step);
    if (cursor.occurs) {
      const month = originMonth + cursor.step * monthStep;
      cursor.dayOffset = dayNumber(Math.floor(month / 12), mod(month, 12), origin.d) - origin.day;
    }
  };
  const cursor: StepCursor = {
    step: first,
    dayOffset: 0,
    occurs: false,
    before,
    advance() {
      this.step++;
      place(this);
    },
  };
  place(cursor);
  return cursor;
}

/** The local weekday number of a weekday code, or undefined for anything else. */
export function weekdayIndex(code: string): number | undefined {
  return Object.hasOwn(WEEKDAY_INDEX, code) ? WEEKDAY_INDEX[code as WeekdayCode] : undefined;
}

function leadingInteger(value: string): number | undefined {
  const match = LEADING_INTEGER.exec(value);
  return match ? Number(match[0]) : undefined;
}

function readUntil(value: string): Date | undefined {
  const match = UNTIL_DIGITS.exec(value);
  if (!match) return undefined;
  return localDate(Number(match[1]), Number(match[2]) - 1, Number(match[3]), {
    h: 23,
    min: 59,
    s: 59,
    ms: 0,
  });
}

function localParts(date: Date): LocalParts {
  const y = date.getFullYear();
  const m = date.getMonth();
  const d = date.getDate();
  return {
    y,
    m,
    d,
    h: date.getHours(),
    min: date.getMinutes(),
    s: date.getSeconds(),
    ms: date.getMilliseconds(),
    weekday: date.getDay(),
    day: dayNumber(y, m, d),
  };
}

/** A local date; day and month overflow roll over, as the Date constructor does. */
function localDate(
  y: number,
  m: number,
  d: number,
  time: { h: number; min: number; s: number; ms: number },
): Date {
  const date = new Date(y, m, d, time.h, time.min, time.s, time.ms);
  // The constructor reads years 0-99 as 1900-1999.
  if (y >= 0 && y < 100) {
    date.setFullYear(y, m, d);
  }
  return date;
}

/** Days from 1970-01-01 to a proleptic Gregorian date (month 0-11), without touching time zones. */
function dayNumber(y: number, m: number, d: number): number {
  const yy = m < 2 ? y - 1 : y;
  const era = Math.floor(yy / 400);
  const yoe = yy - era * 400;
  const mp = (m + 10) % 12;
  const doy = Math.floor((153 * mp + 2) / 5) + d - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146_097 + doe - 719_468;
}

function daysInMonth(y: number, m: number): number {
  if (m === 1) return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 29 : 28;
  return m === 3 || m === 5 || m === 8 || m === 10 ? 30 : 31;
}

function mod(a: number, b: number): number {
  return ((a % b) + b) % b;
}

function pad(n: number, width: number): string {
  return String(n).padStart(width, "0");
}
