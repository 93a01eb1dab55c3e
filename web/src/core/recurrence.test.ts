import { describe, expect, it } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import weeklyRules from "./__fixtures__/weekly-rules.json";
import type { CalendarEvent } from "./records";
import { expandRecurrence, parseRRule, toRRule, type RecurrenceRule } from "./recurrence";

const MINUTE = 60_000;
const DAY = 86_400_000;

function event(start: Date, end: Date, recurrence: string | null, extra: Partial<CalendarEvent> = {}): CalendarEvent {
  return {
    id: "e0000000000000000000a",
    title: "Stand-up",
    startTime: start,
    endTime: end,
    allDay: false,
    color: "#228be6",
    location: "Room 4",
    description: "daily sync",
    tagIds: ["t1"],
    recurrence,
    timezone: null,
    createdAt: new Date(2020, 0, 1),
    updatedAt: new Date(2020, 0, 1),
    ...extra,
  };
}

/** Local wall time of a date, to the second. */
function local(date: Date): string {
  const p = (n: number) => String(n).padStart(2, "0");
  return (
    `${date.getFullYear()}-${p(date.getMonth() + 1)}-${p(date.getDate())} ` +
    `${p(date.getHours())}:${p(date.getMinutes())}:${p(date.getSeconds())}`
  );
}

/** Occurrences as [step, local start] pairs; the step is read back from the id. */
function steps(list: CalendarEvent[], seriesId = "e0000000000000000000a"): [number, string][] {
  return list.map((o) => {
    const step = o.id === seriesId ? 0 : Number(o.id.slice(seriesId.length + "_occ_".length));
    expect(o.id).toBe(step === 0 ? seriesId : `${seriesId}_occ_${step}`);
    return [step, local(o.startTime)];
  });
}

describe("parseRRule", () => {
  const cases: [string, RecurrenceRule][] = [
    ["", { freq: "DAILY", interval: 1 }],
    [
      "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10",
      { freq: "WEEKLY", interval: 2, byDay: ["MO", "WE"], count: 10 },
    ],
    ["FREQ=MONTHLY;BYMONTHDAY=15", { freq: "MONTHLY", interval: 1, byMonthDay: 15 }],
    ["FREQ=YEARLY;UNTIL=20251231", { freq: "YEARLY", interval: 1, until: new Date(2025, 11, 31, 23, 59, 59) }],
    ["UNTIL=20250315T120000Z", { freq: "DAILY", interval: 1, until: new Date(2025, 2, 15, 23, 59, 59) }],
    ["INTERVAL=3x;COUNT=+5;BYMONTHDAY=-1", { freq: "DAILY", interval: 3, count: 5, byMonthDay: -1 }],
    ["BYDAY=WE,MO", { freq: "DAILY", interval: 1, byDay: ["WE", "MO"] }],
    ["FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=TU", { freq: "WEEKLY", interval: 2, byDay: ["TU", "TH"], wkst: "TU" }],
    ["FREQ=WEEKLY;BYDAY=MO,,FR", { freq: "WEEKLY", interval: 1, byDay: ["MO", "FR"] }],
    // A later piece with the same key wins; a value ends at a second "=".
    ["FREQ=WEEKLY;FREQ=MONTHLY;COUNT=2=3", { freq: "MONTHLY", interval: 1, count: 2 }],
    ["FREQ=HOURLY", { freq: "HOURLY", interval: 1 }],
    // Keys are exact and upper case; there is no prefix.
    ["freq=WEEKLY;Count=3;RRULE:FREQ=MONTHLY", { freq: "DAILY", interval: 1 }],
    // Values it cannot read leave the defaults (or the earlier value).
    ["INTERVAL=abc;COUNT=;UNTIL=2025;BYDAY=;FREQ=", { freq: "DAILY", interval: 1 }],
    ["INTERVAL=4;INTERVAL=x", { freq: "DAILY", interval: 4 }],
    ["garbage;;=;==;X", { freq: "DAILY", interval: 1 }],
  ];
  it.each(cases)("reads %j", (text, rule) => {
    expect(parseRRule(text)).toStrictEqual(rule);
  });
});

describe("toRRule", () => {
  const cases: [RecurrenceRule, string][] = [
    [{ freq: "WEEKLY", interval: 1, byDay: ["MO"], count: 10 }, "FREQ=WEEKLY;BYDAY=MO;COUNT=10"],
    [{ freq: "DAILY", interval: 1 }, "FREQ=DAILY"],
    [{ freq: "WEEKLY", interval: 2, byDay: [] }, "FREQ=WEEKLY;INTERVAL=2"],
    [
      {
        freq: "MONTHLY",
        interval: 3,
        byMonthDay: 15,
        count: 4,
        until: new Date(2026, 0, 5, 8, 30),
      },
      "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=15;COUNT=4;UNTIL=20260105",
    ],
    [{ freq: "WEEKLY", interval: 2, byDay: ["WE", "MO"], until: new Date(2025, 8, 9) }, "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,MO;UNTIL=20250909"],
    [{ freq: "WEEKLY", interval: 2, byDay: ["TU"], wkst: "TU", count: 3 }, "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;WKST=TU;COUNT=3"],
    [{ freq: "WEEKLY", interval: 2, byDay: ["TU"], wkst: "MO" }, "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU"],
  ];
  it.each(cases)("writes %j", (rule, text) => {
    expect(toRRule(rule)).toBe(text);
  });

  it("round-trips: reading the text back gives the rule, with until at 23:59:59 of its day", () => {
    for (const [rule] of cases) {
      const back = parseRRule(toRRule(rule));
      const expected: RecurrenceRule = { ...rule };
      if (rule.byDay?.length === 0) delete expected.byDay;
      if (rule.wkst === "MO") delete expected.wkst;
      if (rule.until) {
        const u = rule.until;
        expected.until = new Date(u.getFullYear(), u.getMonth(), u.getDate(), 23, 59, 59);
      }
      expect(back).toStrictEqual(expected);
    }
    for (const text of ["FREQ=YEARLY;INTERVAL=2;COUNT=3", "FREQ=WEEKLY;BYDAY=SU,SA;UNTIL=20240229"]) {
      expect(toRRule(parseRRule(text))).toBe(text);
    }
  });
});

describe("expandRecurrence", () => {
  const at = (y: number, m: number, d: number, h = 0, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s);

  it("gives an event without a rule back alone, wherever it lies", () => {
    for (const recurrence of [null, ""]) {
      const e = event(at(2020, 1, 1, 9), at(2020, 1, 1, 10), recurrence);
      const list = expandRecurrence(e, at(2025, 1, 1), at(2025, 2, 1));
      expect(list).toHaveLength(1);
      expect(list[0]).toBe(e);
    }
  });

  type Case = {
    name: string;
    start: Date;
    minutes: number;
    rule: string;
    from: Date;
    to: Date;
    want: [number, string][];
    maxSteps?: number;
  };
  const cases: Case[] = [
    {
      name: "daily every 3 days, 4 times",
      start: at(2025, 3, 1, 10),
      minutes: 60,
      rule: "FREQ=DAILY;INTERVAL=3;COUNT=4",
      from: at(2025, 3, 1),
      to: at(2025, 3, 31, 23, 59, 59),
      want: [
        [0, "2025-03-01 10:00:00"],
        [1, "2025-03-04 10:00:00"],
        [2, "2025-03-07 10:00:00"],
        [3, "2025-03-10 10:00:00"],
      ],
    },
    {
      name: "the same series seen from 5 March keeps its step numbers and its count",
      start: at(2025, 3, 1, 10),
      minutes: 60,
      rule: "FREQ=DAILY;INTERVAL=3;COUNT=4",
      from: at(2025, 3, 5),
      to: at(2025, 3, 31),
      want: [
        [2, "2025-03-07 10:00:00"],
        [3, "2025-03-10 10:00:00"],
      ],
    },
    {
      name: "weekly on MO,WE, 4 times, from a Monday",
      start: at(2025, 6, 2, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4",
      from: at(2025, 6, 1),
      to: at(2025, 7, 31),
      want: [
        [0, "2025-06-02 09:00:00"],
        [2, "2025-06-04 09:00:00"],
        [7, "2025-06-09 09:00:00"],
        [9, "2025-06-11 09:00:00"],
      ],
    },
    {
      name: "every 2 weeks on MO,WE counts weeks from Monday",
      start: at(2025, 6, 2, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE",
      from: at(2025, 6, 1),
      to: at(2025, 6, 30, 23, 59, 59),
      want: [
        [0, "2025-06-02 09:00:00"],
        [2, "2025-06-04 09:00:00"],
        [7, "2025-06-16 09:00:00"],
        [9, "2025-06-18 09:00:00"],
        [14, "2025-06-30 09:00:00"],
      ],
    },
    {
      name: "every 2 weeks on WE,MO counts the same Monday-to-Sunday weeks",
      start: at(2025, 6, 2, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,MO",
      from: at(2025, 6, 1),
      to: at(2025, 7, 2),
      want: [
        [0, "2025-06-02 09:00:00"],
        [2, "2025-06-04 09:00:00"],
        [7, "2025-06-16 09:00:00"],
        [9, "2025-06-18 09:00:00"],
        [14, "2025-06-30 09:00:00"],
      ],
    },
    {
      name: "every 2 weeks from a Wednesday: the rest of the start's week, then every other week from its Monday",
      start: at(2026, 1, 7, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,MO",
      from: at(2026, 1, 1),
      to: at(2026, 1, 31),
      want: [
        [0, "2026-01-07 09:00:00"],
        [5, "2026-01-19 09:00:00"],
        [7, "2026-01-21 09:00:00"],
      ],
    },
    {
      name: "a day list without the start's weekday leaves the start out",
      start: at(2025, 6, 2, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;BYDAY=TU,TH;COUNT=3",
      from: at(2025, 6, 1),
      to: at(2025, 6, 30),
      want: [
        [1, "2025-06-03 09:00:00"],
        [3, "2025-06-05 09:00:00"],
        [8, "2025-06-10 09:00:00"],
      ],
    },
    {
      name: "weekly without a day list, every 2 weeks",
      start: at(2025, 6, 4, 18, 30),
      minutes: 90,
      rule: "FREQ=WEEKLY;INTERVAL=2",
      from: at(2025, 6, 10),
      to: at(2025, 7, 31),
      want: [
        [1, "2025-06-18 18:30:00"],
        [2, "2025-07-02 18:30:00"],
        [3, "2025-07-16 18:30:00"],
        [4, "2025-07-30 18:30:00"],
      ],
    },
    {
      name: "monthly on the 31st skips the months without one",
      start: at(2025, 1, 31, 8),
      minutes: 60,
      rule: "FREQ=MONTHLY",
      from: at(2025, 1, 1),
      to: at(2025, 8, 31, 23, 59, 59),
      want: [
        [0, "2025-01-31 08:00:00"],
        [2, "2025-03-31 08:00:00"],
        [4, "2025-05-31 08:00:00"],
        [6, "2025-07-31 08:00:00"],
        [7, "2025-08-31 08:00:00"],
      ],
    },
    {
      name: "monthly on the 30th keeps leap-year February out",
      start: at(2024, 1, 30, 8),
      minutes: 60,
      rule: "FREQ=MONTHLY;COUNT=3",
      from: at(2024, 1, 1),
      to: at(2024, 12, 31),
      want: [
        [0, "2024-01-30 08:00:00"],
        [2, "2024-03-30 08:00:00"],
        [3, "2024-04-30 08:00:00"],
      ],
    },
    {
      name: "BYMONTHDAY selects nothing: the series keeps its start's day",
      start: at(2025, 1, 10, 12),
      minutes: 15,
      rule: "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=15",
      from: at(2025, 1, 1),
      to: at(2025, 6, 30),
      want: [
        [0, "2025-01-10 12:00:00"],
        [1, "2025-03-10 12:00:00"],
        [2, "2025-05-10 12:00:00"],
      ],
    },
    {
      name: "yearly on 29 February only in leap years",
      start: at(2024, 2, 29, 7),
      minutes: 60,
      rule: "FREQ=YEARLY",
      from: at(2024, 1, 1),
      to: at(2033, 1, 1),
      want: [
        [0, "2024-02-29 07:00:00"],
        [4, "2028-02-29 07:00:00"],
        [8, "2032-02-29 07:00:00"],
      ],
    },
    {
      name: "yearly every 2 years",
      start: at(2021, 7, 14, 20),
      minutes: 120,
      rule: "FREQ=YEARLY;INTERVAL=2;COUNT=3",
      from: at(2020, 1, 1),
      to: at(2030, 1, 1),
      want: [
        [0, "2021-07-14 20:00:00"],
        [1, "2023-07-14 20:00:00"],
        [2, "2025-07-14 20:00:00"],
      ],
    },
    {
      name: "UNTIL takes any start on its day, and nothing later",
      start: at(2025, 3, 1, 23, 30),
      minutes: 20,
      rule: "FREQ=DAILY;UNTIL=20250303",
      from: at(2025, 2, 1),
      to: at(2025, 4, 1),
      want: [
        [0, "2025-03-01 23:30:00"],
        [1, "2025-03-02 23:30:00"],
        [2, "2025-03-03 23:30:00"],
      ],
    },
    {
      name: "UNTIL before the start gives nothing",
      start: at(2025, 3, 10, 9),
      minutes: 20,
      rule: "FREQ=DAILY;UNTIL=20250301",
      from: at(2025, 2, 1),
      to: at(2025, 4, 1),
      want: [],
    },
    {
      name: "a series wholly outside the range gives nothing",
      start: at(2025, 3, 1, 9),
      minutes: 20,
      rule: "FREQ=DAILY;COUNT=5",
      from: at(2025, 4, 1),
      to: at(2025, 5, 1),
      want: [],
    },
    {
      name: "an occurrence running into the range, and one starting exactly at its end, are in",
      start: at(2025, 3, 1, 22),
      minutes: 180,
      rule: "FREQ=DAILY",
      from: at(2025, 3, 5, 0, 30),
      to: at(2025, 3, 6, 22),
      want: [
        [3, "2025-03-04 22:00:00"],
        [4, "2025-03-05 22:00:00"],
        [5, "2025-03-06 22:00:00"],
      ],
    },
    {
      name: "an occurrence ending exactly at the range start is in",
      start: at(2025, 3, 1, 22),
      minutes: 120,
      rule: "FREQ=DAILY;COUNT=10",
      from: at(2025, 3, 3),
      to: at(2025, 3, 3, 12),
      want: [[1, "2025-03-02 22:00:00"]],
    },
    {
      name: "a daily series five years old still fills a far range, ids counted from its start",
      start: at(2020, 1, 1, 9),
      minutes: 30,
      rule: "FREQ=DAILY;INTERVAL=2",
      from: at(2025, 6, 1),
      to: at(2025, 6, 8, 23, 59, 59),
      // 2020-01-01 to 2025-06-01 is 1978 days.
      want: [
        [989, "2025-06-01 09:00:00"],
        [990, "2025-06-03 09:00:00"],
        [991, "2025-06-05 09:00:00"],
        [992, "2025-06-07 09:00:00"],
      ],
    },
    {
      name: "an old weekly series with a day list, every 3 weeks",
      // Thursday 2 January 2020; Thursday 8 May 2025 is 279 weeks later, a multiple of 3.
      start: at(2020, 1, 2, 17),
      minutes: 45,
      rule: "FREQ=WEEKLY;INTERVAL=3;BYDAY=TH,SA",
      from: at(2025, 5, 1),
      to: at(2025, 5, 31, 23, 59, 59),
      want: [
        [651, "2025-05-08 17:00:00"],
        [653, "2025-05-10 17:00:00"],
        [658, "2025-05-29 17:00:00"],
        [660, "2025-05-31 17:00:00"],
      ],
    },
    {
      name: "an old count ends inside the range",
      start: at(2020, 1, 1, 9),
      minutes: 30,
      rule: "FREQ=DAILY;COUNT=1980",
      from: at(2025, 6, 1),
      to: at(2025, 6, 30),
      want: [
        [1978, "2025-06-01 09:00:00"],
        [1979, "2025-06-02 09:00:00"],
      ],
    },
    {
      name: "an old monthly series on the 31st with a count spent before the range",
      start: at(2015, 1, 31, 9),
      minutes: 30,
      rule: "FREQ=MONTHLY;COUNT=60",
      from: at(2025, 1, 1),
      to: at(2025, 12, 31),
      want: [],
    },
    {
      name: "an old monthly series on the 31st with a count still running",
      // 7 of every 12 months have a 31st: 2015-2024 hold 70 occurrences.
      start: at(2015, 1, 31, 9),
      minutes: 30,
      rule: "FREQ=MONTHLY;COUNT=72",
      from: at(2025, 1, 1),
      to: at(2025, 12, 31),
      want: [
        [120, "2025-01-31 09:00:00"],
        [122, "2025-03-31 09:00:00"],
      ],
    },
    {
      name: "the step bound applies inside the range, not from the series start",
      start: at(2020, 1, 1, 9),
      minutes: 30,
      rule: "FREQ=DAILY",
      from: at(2025, 6, 1),
      to: at(2025, 6, 30),
      maxSteps: 3,
      want: [
        [1978, "2025-06-01 09:00:00"],
        [1979, "2025-06-02 09:00:00"],
        [1980, "2025-06-03 09:00:00"],
      ],
    },
    {
      name: "the step bound counts days that a day list passes over",
      start: at(2025, 6, 2, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;BYDAY=MO,FR",
      from: at(2025, 6, 1),
      to: at(2025, 6, 30),
      maxSteps: 8,
      want: [
        [0, "2025-06-02 09:00:00"],
        [4, "2025-06-06 09:00:00"],
        [7, "2025-06-09 09:00:00"],
      ],
    },
    {
      name: "a frequency that is none of the four happens once",
      start: at(2025, 3, 1, 9),
      minutes: 30,
      rule: "FREQ=HOURLY",
      from: at(2025, 2, 1),
      to: at(2025, 4, 1),
      want: [[0, "2025-03-01 09:00:00"]],
    },
    {
      name: "an interval below 1 happens once",
      start: at(2025, 3, 1, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;INTERVAL=0;BYDAY=SA,SU",
      from: at(2025, 2, 1),
      to: at(2025, 4, 1),
      want: [[0, "2025-03-01 09:00:00"]],
    },
    {
      name: "a day list of unknown codes never occurs",
      start: at(2025, 3, 1, 9),
      minutes: 30,
      rule: "FREQ=WEEKLY;BYDAY=XX",
      from: at(2025, 2, 1),
      to: at(2025, 4, 1),
      want: [],
    },
    {
      name: "COUNT=0 gives nothing",
      start: at(2025, 3, 1, 9),
      minutes: 30,
      rule: "FREQ=DAILY;COUNT=0",
      from: at(2025, 2, 1),
      to: at(2025, 4, 1),
      want: [],
    },
  ];

  it.each(cases)("$name", ({ start, minutes, rule, from, to, want, maxSteps }) => {
    const e = event(start, new Date(start.getTime() + minutes * MINUTE), rule);
    const list = expandRecurrence(e, from, to, maxSteps);
    expect(steps(list)).toEqual(want);
    for (const o of list) expect(o.endTime.getTime() - o.startTime.getTime()).toBe(minutes * MINUTE);
  });

  it("copies every other field and leaves the event as it was", () => {
    const e = event(at(2025, 3, 1, 10), at(2025, 3, 1, 11), "FREQ=DAILY;COUNT=2");
    const before = structuredClone(e);
    const [first, second] = expandRecurrence(e, at(2025, 3, 1), at(2025, 3, 31));
    expect(e).toStrictEqual(before);
    expect(first).not.toBe(e);
    const { id: _id, startTime: _s, endTime: _e, ...rest } = e;
    for (const o of [first, second]) expect(o).toMatchObject(rest);
    expect(Object.keys(second)).toEqual(Object.keys(e));
    expect(second.startTime).toEqual(at(2025, 3, 2, 10));
    expect(second.endTime).toEqual(at(2025, 3, 2, 11));
  });
});

/** Local days of the year on which the clocks change, or a few ordinary days where they never do. */
function clockChangeDays(year: number): Date[] {
  const days: Date[] = [];
  for (let d = new Date(year, 0, 1); d.getFullYear() === year; d = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1)) {
    const next = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1);
    if (next.getTime() - d.getTime() !== DAY) days.push(d);
  }
  return days.length > 0 ? days : [new Date(year, 2, 30), new Date(year, 9, 26)];
}

/** The local wall time, in minutes of the day, just after the clocks change on a day. */
function changeMinute(day: Date): number {
  let lo = day.getTime();
  let hi = new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1).getTime();
  const offset = new Date(lo).getTimezoneOffset();
  if (new Date(hi).getTimezoneOffset() === offset) return 12 * 60;
  while (hi - lo > MINUTE) {
    const mid = lo + Math.floor((hi - lo) / 2 / MINUTE) * MINUTE;
    if (new Date(mid).getTimezoneOffset() === offset) lo = mid;
    else hi = mid;
  }
  const before = new Date(lo);
  return before.getHours() * 60 + before.getMinutes() + 1;
}

describe("expandRecurrence across clock changes in the local zone", () => {
  const days = [...clockChangeDays(2025), ...clockChangeDays(2026)];

  it.each(days.map((d) => [local(d).slice(0, 10), d] as const))(
    "timed occurrences keep their wall time around %s",
    (_label, day) => {
      // Start at a wall time just after the change, which on a spring-forward day does not exist.
      // Where the clocks go back at midnight, stay on the day itself.
      const minute = Math.min(changeMinute(day) + 15, 24 * 60 - 1);
      const start = new Date(day.getFullYear(), day.getMonth(), day.getDate() - 3, 0, minute);
      const e = event(start, new Date(start.getTime() + 90 * MINUTE), "FREQ=DAILY;COUNT=7");
      const list = expandRecurrence(e, new Date(start.getTime() - DAY), new Date(start.getTime() + 10 * DAY));
      expect(list).toHaveLength(7);
      list.forEach((o, i) => {
        const expectedDay = new Date(start.getFullYear(), start.getMonth(), start.getDate() + i);
        expect(local(o.startTime).slice(0, 10)).toBe(local(expectedDay).slice(0, 10));
        expect(o.endTime.getTime() - o.startTime.getTime()).toBe(90 * MINUTE);
        if (i !== 3) expect(o.startTime.getHours() * 60 + o.startTime.getMinutes()).toBe(minute);
      });
    },
  );

  it.each(days.map((d) => [local(d).slice(0, 10), d] as const))(
    "all-day occurrences run from 00:00:00 to 23:59:59 of their own day around %s",
    (_label, day) => {
      const start = new Date(day.getFullYear(), day.getMonth(), day.getDate() - 2);
      const end = new Date(start.getFullYear(), start.getMonth(), start.getDate(), 23, 59, 59);
      for (const rule of ["FREQ=DAILY;COUNT=5", "FREQ=WEEKLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;COUNT=5"]) {
        const e = event(start, end, rule, { allDay: true });
        const list = expandRecurrence(e, start, new Date(start.getTime() + 6 * DAY));
        // Local midnight itself: 00:00:00, except where a zone skips midnight on the day its clocks go forward.
        const midnight = (i: number) => new Date(start.getFullYear(), start.getMonth(), start.getDate() + i);
        expect(list.map((o) => [local(o.startTime), local(o.endTime)])).toEqual(
          [0, 1, 2, 3, 4].map((i) => [local(midnight(i)), `${local(midnight(i)).slice(0, 10)} 23:59:59`]),
        );
      }
    },
  );

  it("an all-day event over several days keeps its length in days", () => {
    const day = clockChangeDays(2025)[0];
    const start = new Date(day.getFullYear(), day.getMonth(), day.getDate() - 1);
    const end = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 2, 23, 59, 59);
    const e = event(start, end, "FREQ=WEEKLY;COUNT=2", { allDay: true });
    const [, second] = expandRecurrence(e, start, new Date(start.getTime() + 30 * DAY));
    const third = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 9, 23, 59, 59);
    expect(local(second.endTime)).toBe(local(third));
  });
});

const CODES = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];

/**
 * The plain walk: every step from the series start, one at a time, with no bound that the
 * generated cases can reach. Months and years are taken from the start's own day, and a
 * month without that day has no occurrence.
 */
function referenceExpand(e: CalendarEvent, from: Date, to: Date): [string, number, number][] {
  const rule = parseRRule(e.recurrence ?? "");
  const s = e.startTime;
  const wall = (y: number, m: number, d: number, t: Date) =>
    new Date(y, m, d, t.getHours(), t.getMinutes(), t.getSeconds(), t.getMilliseconds());
  const startDay = new Date(s.getFullYear(), s.getMonth(), s.getDate());
  const endDay = new Date(e.endTime.getFullYear(), e.endTime.getMonth(), e.endTime.getDate());
  const spanDays = Math.round((endDay.getTime() - startDay.getTime()) / DAY);
  const days = rule.byDay ?? [];
  const anchor = 1;
  const out: [string, number, number][] = [];
  let occurred = 0;
  let dayOffset = 0;
  for (let step = 0; step < 50_000; step++) {
    let start: Date | null;
    if (rule.freq === "DAILY") start = wall(s.getFullYear(), s.getMonth(), s.getDate() + step * rule.interval, s);
    else if (rule.freq === "WEEKLY" && days.length === 0)
      start = wall(s.getFullYear(), s.getMonth(), s.getDate() + 7 * step * rule.interval, s);
    else if (rule.freq === "WEEKLY") start = wall(s.getFullYear(), s.getMonth(), s.getDate() + dayOffset, s);
    else {
      const months = (rule.freq === "MONTHLY" ? 1 : 12) * rule.interval * step;
      start = wall(s.getFullYear(), s.getMonth() + months, s.getDate(), s);
      if (start.getDate() !== s.getDate()) start = null;
    }
    if (start !== null) {
      if (start > to || (rule.until && start > rule.until)) break;
      if (rule.count !== undefined && occurred >= rule.count) break;
      const occurs = rule.freq !== "WEEKLY" || days.length === 0 || days.includes(CODES[start.getDay()]);
      if (occurs) {
        occurred++;
        const end = e.allDay
          ? wall(start.getFullYear(), start.getMonth(), start.getDate() + spanDays, e.endTime)
          : new Date(start.getTime() + (e.endTime.getTime() - s.getTime()));
        if (end >= from) out.push([step === 0 ? e.id : `${e.id}_occ_${step}`, start.getTime(), end.getTime()]);
      }
    }
    dayOffset++;
    if (rule.interval > 1 && (s.getDay() + dayOffset) % 7 === anchor) dayOffset += 7 * (rule.interval - 1);
  }
  return out;
}

function randomCase(next: () => number): { e: CalendarEvent; from: Date; to: Date } {
  const pick = <T,>(list: readonly T[]) => list[Math.floor(next() * list.length)];
  const int = (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1));
  const freq = pick(["DAILY", "WEEKLY", "WEEKLY", "MONTHLY", "YEARLY"]);
  const rule: RecurrenceRule = { freq, interval: pick([1, 1, 2, 3, 5]) };
  if (freq === "WEEKLY" && next() < 0.7) {
    const shuffled = [...CODES].sort(() => next() - 0.5);
    rule.byDay = shuffled.slice(0, int(1, 4));
    if (next() < 0.1) rule.byDay.unshift("XX");
  }
  const allDay = next() < 0.25;
  const start = allDay
    ? new Date(int(2014, 2025), int(0, 11), pick([1, 15, 28, 29, 30, 31]))
    : new Date(int(2014, 2025), int(0, 11), pick([1, 15, 28, 29, 30, 31]), int(0, 23), pick([0, 15, 30, 59]));
  const end = allDay
    ? new Date(start.getFullYear(), start.getMonth(), start.getDate() + int(0, 2), 23, 59, 59)
    : new Date(start.getTime() + pick([0, 30, 90, 24 * 60, 3 * 24 * 60]) * MINUTE);
  // Ranges mostly inside the series, often years after its start.
  const from = new Date(start.getTime() + int(-40, 6 * 365) * DAY + int(0, 23) * 60 * MINUTE);
  const to = new Date(from.getTime() + int(1, freq === "MONTHLY" || freq === "YEARLY" ? 800 : 60) * DAY);
  if (next() < 0.4) rule.count = next() < 0.2 ? int(0, 5) : int(6, 1500);
  if (next() < 0.3) rule.until = new Date(to.getTime() + int(-90, 30) * DAY);
  return { e: event(start, end, toRRule(rule), { allDay }), from, to };
}

describe("expandRecurrence against a plain walk from the series start", () => {
  it("agrees on random rules, events and ranges", () => {
    const next = seededRandom(0x5eed_2025);
    for (let i = 0; i < 1500; i++) {
      const { e, from, to } = randomCase(next);
      const got = expandRecurrence(e, from, to).map((o) => [o.id, o.startTime.getTime(), o.endTime.getTime()]);
      const want = referenceExpand(e, from, to);
      if (JSON.stringify(got) !== JSON.stringify(want)) {
        expect({ case: i, rule: e.recurrence, start: local(e.startTime), allDay: e.allDay, from: local(from), to: local(to), got }).toEqual({
          case: i,
          rule: e.recurrence,
          start: local(e.startTime),
          allDay: e.allDay,
          from: local(from),
          to: local(to),
          got: want,
        });
      }
    }
  });
});

describe("expandRecurrence over the short ranges a calendar asks for, against a plain walk", () => {
  it("agrees on series begun years before, in ranges of one to seven days around the zone's clock changes", () => {
    const next = seededRandom(0x5eed_0317);
    const int = (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1));
    for (const day of [...clockChangeDays(2025), ...clockChangeDays(2026)]) {
      for (let i = 0; i < 40; i++) {
        const { e } = randomCase(next);
        // Begun up to three years before, at a wall time near the change (on a spring-forward day it does not exist).
        const minute = Math.min(Math.max(changeMinute(day) + int(-90, 90), 0), 24 * 60 - 1);
        const start = e.allDay
          ? new Date(day.getFullYear(), day.getMonth(), day.getDate() - int(0, 3 * 365))
          : new Date(day.getFullYear(), day.getMonth(), day.getDate() - int(0, 3 * 365), 0, minute);
        const series = { ...e, startTime: start, endTime: new Date(start.getTime() + (e.endTime.getTime() - e.startTime.getTime())) };
        // From a local midnight up to the next range's midnight less a millisecond.
        const from = new Date(day.getFullYear(), day.getMonth(), day.getDate() + int(-6, 1));
        const to = new Date(new Date(from.getFullYear(), from.getMonth(), from.getDate() + int(1, 7)).getTime() - 1);
        const got = expandRecurrence(series, from, to).map((o) => [o.id, o.startTime.getTime(), o.endTime.getTime()]);
        expect({ rule: series.recurrence, start: local(start), from: local(from), got }).toEqual({
          rule: series.recurrence,
          start: local(start),
          from: local(from),
          got: referenceExpand(series, from, to),
        });
      }
    }
  });
});

describe("weekly rules with intervals against an independent RFC 5545 expansion", () => {
  // Expanded once by the `rrule` package in local wall time (weekly-rules.gen.mjs);
  // the test command runs this file in several zones.
  it.each(weeklyRules)("$rule from $start", ({ start, rule, occurrences }) => {
    const [y, m, d, h, min] = start.split(/[-T:]/).map(Number);
    const first = new Date(y, m - 1, d, h, min);
    const e = event(first, new Date(first.getTime() + 45 * MINUTE), rule);
    const got = expandRecurrence(e, first, new Date(y + 2, 0, 1)).map((o) => local(o.startTime).slice(0, 16).replace(" ", "T"));
    expect(got).toEqual(occurrences);
  });
});
