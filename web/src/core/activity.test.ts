import { describe, expect, it } from "vitest";
import { computeStats, getKarmaLevel } from "./activity";
import type { ActivityEvent } from "./records";

const NOW = new Date("2025-03-10T12:00:00.000Z");
const on = (day: string, points = 1, time = "12:00:00.000"): ActivityEvent => ({ id: `${day}${time}`, type: "app_open", points, timestamp: `${day}T${time}Z` });

describe("getKarmaLevel", () => {
  it.each([
    [-5, "sprig"], [0, "sprig"], [99, "sprig"], [100, "tarrow"], [499, "tarrow"], [500, "brenmar"],
    [1999, "brenmar"], [2000, "hollix"], [4999, "hollix"], [5000, "vandrel"], [1e9, "vandrel"],
  ])("%i points is %s", (points, level) => {
    expect(getKarmaLevel(points)).toBe(level);
  });
});

describe("computeStats", () => {
  it.each<[string, ActivityEvent[], object]>([
    ["an empty log", [], { totalKarma: 0, level: "sprig", currentStreak: 0, longestStreak: 0, lastActiveDate: "" }],
    ["only yesterday", [on("2025-03-09", 5)], { totalKarma: 7, currentStreak: 1, longestStreak: 1, lastActiveDate: "2025-03-09" }],
    ["today and the two days before", [on("2025-03-08", 3), on("2025-03-09"), on("2025-03-10", 10), on("2025-03-10")], { totalKarma: 15 + 6, currentStreak: 3, longestStreak: 3 }],
    ["two days ago only", [on("2025-03-08")], { currentStreak: 0, longestStreak: 1, totalKarma: 1 }],
    ["days 1, 2, 3 and 5", [on("2025-03-05"), on("2025-03-02"), on("2025-03-01"), on("2025-03-03")], { currentStreak: 0, longestStreak: 3, lastActiveDate: "2025-03-05" }],
    ["a streak across a month end", [on("2025-02-27"), on("2025-02-28"), on("2025-03-01")], { longestStreak: 3 }],
    ["the day is the UTC day of the timestamp", [on("2025-03-09", 1, "23:59:59.999"), on("2025-03-10", 1, "00:00:00.000")], { currentStreak: 2 }],
    ["karma bonus lifts the level", [on("2025-03-09", 95), on("2025-03-10", 1)], { totalKarma: 100, level: "tarrow" }],
  ])("%s", (_name, events, expected) => {
    expect(computeStats(events, NOW)).toMatchObject(expected);
  });

  it("counts the current streak over a daylight-saving change the same in UTC", () => {
    // 2025-03-30 is a DST change in Europe, 2025-03-09 in the US: UTC days ignore both.
    const days = ["2025-03-08", "2025-03-09", "2025-03-10", "2025-03-29", "2025-03-30", "2025-03-31"];
    expect(computeStats(days.map((d) => on(d)), new Date("2025-03-31T23:30:00.000Z"))).toMatchObject({ currentStreak: 3, longestStreak: 3 });
  });
});
