import { describe, expect, it } from "vitest";
import { toDateKey } from "../../core/ids";
import { msToNextDay } from "./current-day";

const nextKey = (d: Date) => toDateKey(new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1, 12));

// Run in several zones by the test command: the nights of March and October are 23 h and
// 25 h long in Europe and America, Lord Howe moves by half an hour, and the zone's midnight is the day's start.
describe("msToNextDay", () => {
  it.each([
    ["an ordinary evening", new Date(2026, 4, 12, 23, 59, 50)],
    ["an ordinary morning", new Date(2026, 4, 12, 0, 0, 0, 1)],
    ["midnight itself", new Date(2026, 4, 12)],
    ["the day the clocks go forward in Europe", new Date(2026, 2, 29, 0, 30)],
    ["the day the clocks go back in Europe", new Date(2026, 9, 25, 0, 30)],
    ["the day the clocks go forward in America", new Date(2026, 2, 8, 0, 30)],
    ["the day the clocks go back in America", new Date(2026, 10, 1, 0, 30)],
    ["the day Lord Howe's clocks go back", new Date(2026, 3, 5, 1, 0)],
    ["the day Lord Howe's clocks go forward", new Date(2026, 9, 4, 1, 0)],
    ["New Year's Eve", new Date(2026, 11, 31, 23, 0)],
  ])("ends the wait on %s at the next day's first moment", (_when, now) => {
    const wait = msToNextDay(now);
    expect(toDateKey(new Date(now.getTime() + wait - 1))).toBe(toDateKey(now));
    expect(toDateKey(new Date(now.getTime() + wait))).toBe(nextKey(now));
  });
});
