import { describe, expect, it } from "vitest";
import { toDateKey } from "../../core/ids";
import {
  compactMonthDays,
  defaultCreateHour,
  expansionWindow,
  formatHour,
  isoWeekNumber,
  monthGridDays,
  parseDateParam,
  stepMonth,
  weekDays,
} from "./calendar-dates";

const day = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe("stepMonth", () => {
  it.each([
    [day(2026, 1, 31), 1, "2026-02-28"],
    [day(2028, 1, 31), 1, "2028-02-29"],
    [day(2026, 3, 31), -1, "2026-02-28"],
    [day(2026, 12, 15), 1, "2027-01-15"],
    [day(2026, 1, 10), -1, "2025-12-10"],
    [day(2026, 5, 31), 12, "2027-05-31"],
  ])("%s by %i is %s", (from, d, expected) => {
    expect(toDateKey(stepMonth(from, d))).toBe(expected);
  });

  it("keeps the time of day", () => {
    const moved = stepMonth(day(2026, 1, 31, 14, 25), 1);
    expect([moved.getHours(), moved.getMinutes()]).toEqual([14, 25]);
  });
});

describe("parseDateParam", () => {
  const now = day(2026, 7, 4, 15, 30);
  it.each([
    ["2026-02-14", "2026-02-14"],
    ["2024-02-29", "2024-02-29"],
    ["2026-02-30", "2026-07-04"],
    ["2026-13-01", "2026-07-04"],
    ["2026-2-14", "2026-07-04"],
    ["today", "2026-07-04"],
    ["", "2026-07-04"],
    [null, "2026-07-04"],
  ])("%j gives %s", (text, expected) => {
    expect(toDateKey(parseDateParam(text, now))).toBe(expected);
  });

  it("gives local midnight for a valid day", () => {
    expect(parseDateParam("2026-02-14", now).getTime()).toBe(day(2026, 2, 14).getTime());
  });
});

it("expands over the month before to the month after", () => {
  const w = expansionWindow(day(2026, 3, 17, 10));
  expect(w.start.getTime()).toBe(day(2026, 2, 1).getTime());
  expect(w.end.getTime()).toBe(new Date(2026, 3, 30, 23, 59, 59).getTime());
  const jan = expansionWindow(day(2026, 1, 5));
  expect([toDateKey(jan.start), toDateKey(jan.end)]).toEqual(["2025-12-01", "2026-02-28"]);
});

describe("month grid", () => {
  it.each([
    [2026, 8, 6, "2026-07-27"],
    [2027, 2, 4, "2027-02-01"],
    [2026, 3, 6, "2026-02-23"],
    [2026, 2, 5, "2026-01-26"],
  ])("%i-%i has %i rows from %s", (y, m, rows, first) => {
    const days = monthGridDays(y, m - 1);
    expect(days.length).toBe(rows * 7);
    expect(toDateKey(days[0])).toBe(first);
    expect(days[0].getDay()).toBe(1);
  });

  it("compact months always have 42 days", () => {
    const march = compactMonthDays(2026, 2);
    expect(march).toHaveLength(42);
    expect(toDateKey(march[0])).toBe("2026-02-23");
    expect(toDateKey(march[41])).toBe("2026-04-05");
  });

  it("week days run Monday to Sunday", () => {
    expect(weekDays(day(2026, 2, 15)).map(toDateKey)).toEqual([
      "2026-02-09",
      "2026-02-10",
      "2026-02-11",
      "2026-02-12",
      "2026-02-13",
      "2026-02-14",
      "2026-02-15",
    ]);
  });
});

it.each([
  [day(2025, 12, 29), 1],
  [day(2026, 1, 4), 1],
  [day(2026, 12, 28), 53],
  [day(2027, 1, 3), 53],
  [day(2027, 1, 4), 1],
  [day(2026, 2, 14), 7],
])("ISO week of %s is %i", (date, week) => {
  expect(isoWeekNumber(date)).toBe(week);
});

it.each([
  [0, "12h", "12 AM"],
  [9, "12h", "9 AM"],
  [12, "12h", "12 PM"],
  [13, "12h", "1 PM"],
  [9, "24h", "09:00"],
  [0, "24h", "00:00"],
])("hour %i in %s reads %s", (hour, format, text) => {
  expect(formatHour(hour, format)).toBe(text);
});

it("creation hour: 9 on other days, now's hour today, at most 22", () => {
  const now = day(2026, 2, 14, 23, 10);
  expect(defaultCreateHour(day(2026, 2, 1), now)).toBe(9);
  expect(defaultCreateHour(day(2026, 2, 14), now)).toBe(22);
  expect(defaultCreateHour(day(2026, 2, 14), day(2026, 2, 14, 7, 59))).toBe(7);
});
