import { describe, expect, it } from "vitest";
import { toDateKey } from "../../core/ids";
import { monthGrid, nextMonday, popupPosition, readDateText, shiftMonth } from "./date-field";

describe("monthGrid", () => {
  it.each([
    ["a month starting on a Sunday", 2026, 1, 6, 28],
    ["a month starting on a Monday", 2026, 5, 0, 30],
    ["February of a leap year", 2024, 1, 3, 29],
    ["a month across a clock change", 2026, 2, 6, 31],
  ])("%s", (_name, year, month, leading, days) => {
    const cells = monthGrid(year, month);
    expect(cells.slice(0, leading).every((c) => c === null)).toBe(true);
    const dates = cells.slice(leading);
    expect(dates).toHaveLength(days);
    dates.forEach((date, i) => {
      expect(date).not.toBeNull();
      expect([date!.getFullYear(), date!.getMonth(), date!.getDate()]).toEqual([year, month, i + 1]);
      expect([date!.getHours(), date!.getMinutes()]).toEqual([0, 0]);
    });
    expect(dates[0]!.getDay()).toBe((leading + 1) % 7);
  });
});

describe("shiftMonth", () => {
  it.each([
    [{ year: 2026, month: 0 }, -1, { year: 2025, month: 11 }],
    [{ year: 2025, month: 11 }, 1, { year: 2026, month: 0 }],
    [{ year: 2026, month: 5 }, 1, { year: 2026, month: 6 }],
  ])("%j by %i", (view, step, shown) => {
    expect(shiftMonth(view, step)).toEqual(shown);
  });
});

describe("nextMonday", () => {
  it.each([
    ["a Monday gives the Monday a week later", "2026-03-09", "2026-03-16"],
    ["a Saturday gives two days later", "2026-03-14", "2026-03-16"],
    ["a Sunday gives the next day", "2026-03-15", "2026-03-16"],
    ["a Tuesday gives six days later", "2026-03-10", "2026-03-16"],
    ["across the spring clock change", "2026-03-27", "2026-03-30"],
  ])("%s", (_name, from, to) => {
    const now = new Date(`${from}T14:35:10`);
    const next = nextMonday(now);
    expect(toDateKey(next)).toBe(to);
    expect([next.getHours(), next.getMinutes(), next.getSeconds()]).toEqual([14, 35, 10]);
  });
});

describe("popupPosition", () => {
  const window = { width: 1000, height: 800 };
  it.each([
    ["room below and to the right", window, { left: 100, right: 240, top: 100, bottom: 124 }, { top: 128, left: 100 }],
    ["near the right edge: right edges meet", window, { left: 850, right: 990, top: 100, bottom: 124 }, { top: 128, left: 770 }],
    ["near the bottom: above, placed for the full height", window, { left: 100, right: 240, top: 600, bottom: 624 }, { top: 276, left: 100 }],
    ["bottom-right corner", window, { left: 850, right: 990, top: 760, bottom: 784 }, { top: 436, left: 770 }],
    ["a window too small either way keeps it reachable", { width: 200, height: 400 }, { left: 10, right: 150, top: 200, bottom: 224 }, { top: 0, left: 0 }],
  ])("%s", (_name, viewport, box, expected) => {
    expect(popupPosition(box, viewport)).toEqual(expected);
  });
});

describe("readDateText", () => {
  it.each([
    ["a complete date", "2026-03-05", false, "2026-03-05"],
    ["a deliberate clear", "", false, null],
    ["a half-typed or half-deleted date", "", true, undefined],
    ["a year still being typed", "0002-03-05", false, undefined],
    ["a day the month does not have", "2026-02-30", false, undefined],
    ["text of another shape", "5 March", false, undefined],
  ])("%s", (_name, text, incomplete, expected) => {
    const date = readDateText(text, incomplete);
    if (expected === null || expected === undefined) {
      expect(date).toBe(expected);
      return;
    }
    expect(toDateKey(date)).toBe(expected);
    expect([date!.getHours(), date!.getMinutes(), date!.getSeconds()]).toEqual([0, 0, 0]);
  });
});
