// Expanding a calendar's worth of repeating events into a six-week month grid,
// beside the rrule package doing the same expansions. Run on demand:
//   cd web && npx vitest bench --run bench/recurrence.bench.ts
// Goal: at least five times faster than rrule, and under 20 ms per grid.

declare const process: { env: Record<string, string | undefined> };

// Local-time arithmetic is what is being measured: never in UTC.
if (!process.env.TZ || process.env.TZ === "UTC") process.env.TZ = "Europe/Berlin";

import { bench, describe } from "vitest";
import { RRule, type Options } from "rrule";
import { expandRecurrence, parseRRule, WEEKDAY_INDEX, type WeekdayCode } from "../src/core/recurrence";
import type { CalendarEvent } from "../src/core/records";
import { seededRandom } from "../src/test-kit/seeded-random";

const EVENTS = 500;
const DAY = 86_400_000;

// November 2025, Monday-first grid: 27 October to 7 December, across Berlin's and New York's clock change.
const gridStart = new Date(2025, 9, 27);
const gridEnd = new Date(2025, 9, 27 + 41, 23, 59, 59);

function makeEvents(): CalendarEvent[] {
  const next = seededRandom(20251101);
  const int = (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1));
  const pick = <T,>(list: readonly T[]) => list[Math.floor(next() * list.length)];
  const codes = Object.keys(WEEKDAY_INDEX);
  const rules = [
    () => `FREQ=DAILY${pick(["", ";INTERVAL=2", ";INTERVAL=3"])}`,
    () => `FREQ=WEEKLY${pick(["", ";INTERVAL=2"])}`,
    () => {
      const days = [...codes].sort(() => next() - 0.5).slice(0, int(1, 3));
      return `FREQ=WEEKLY${pick(["", "", ";INTERVAL=2"])};BYDAY=${days.join(",")}`;
    },
    () => `FREQ=MONTHLY${pick(["", "", ";INTERVAL=3"])}`,
    () => "FREQ=YEARLY",
  ];
  const events: CalendarEvent[] = [];
  for (let i = 0; i < EVENTS; i++) {
    const yearsAgo = 1 + next() * 4;
    const start = new Date(gridStart.getTime() - yearsAgo * 365 * DAY);
    start.setHours(int(6, 21), pick([0, 15, 30, 45]), 0, 0);
    let rule = pick(rules)();
    // One draw for COUNT and, when it misses, a second one for UNTIL.
    if (next() < 0.2) rule += `;COUNT=${int(200, 3000)}`;
    else {
      const untilDraw = next();
      if (untilDraw < 0.2) rule += ";UNTIL=20261231";
    }
    events.push({
      id: `bench${String(i).padStart(16, "0")}`,
      title: `Event ${i}`,
      startTime: start,
      endTime: new Date(start.getTime() + pick([30, 60, 90]) * 60_000),
      allDay: false,
      color: null,
      location: null,
      description: "",
      tagIds: [],
      recurrence: rule,
      timezone: null,
      createdAt: start,
      updatedAt: start,
    });
  }
  return events;
}

const events = makeEvents();

// rrule computes in "floating" time: UTC fields standing for local wall time.
const toFloating = (d: Date) =>
  new Date(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()));
const fromFloating = (d: Date) =>
  new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds());
const RRULE_FREQ: Record<string, Options["freq"]> = {
  DAILY: RRule.DAILY,
  WEEKLY: RRule.WEEKLY,
  MONTHLY: RRule.MONTHLY,
  YEARLY: RRule.YEARLY,
};

function expandWithRRule(event: CalendarEvent): CalendarEvent[] {
  const rule = parseRRule(event.recurrence ?? "");
  const duration = event.endTime.getTime() - event.startTime.getTime();
  const rrule = new RRule({
    freq: RRULE_FREQ[rule.freq],
    interval: rule.interval,
    dtstart: toFloating(event.startTime),
    byweekday: rule.byDay?.map((code) => (WEEKDAY_INDEX[code as WeekdayCode] + 6) % 7),
    count: rule.count ?? null,
    until: rule.until ? toFloating(rule.until) : null,
  });
  const after = toFloating(new Date(gridStart.getTime() - duration));
  return rrule.between(after, toFloating(gridEnd), true).map((d, i) => {
    const start = fromFloating(d);
    return { ...event, id: `${event.id}_occ_${i}`, startTime: start, endTime: new Date(start.getTime() + duration) };
  });
}

let ours = 0;
let theirs = 0;
for (const e of events) {
  ours += expandRecurrence(e, gridStart, gridEnd).length;
  theirs += expandWithRRule(e).length;
}
console.log(
  `recurrence bench: ${EVENTS} events in ${process.env.TZ}, grid ${gridStart.toDateString()} - ${gridEnd.toDateString()}: ` +
    `${ours} occurrences (rrule: ${theirs})`,
);

describe("expand 500 repeating events into a six-week month grid", () => {
  bench("expandRecurrence", () => {
    for (const e of events) expandRecurrence(e, gridStart, gridEnd);
  });
  bench("rrule", () => {
    for (const e of events) expandWithRRule(e);
  });
});
