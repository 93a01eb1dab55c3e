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
    ["in UTC, the day is the UTC day of the timestamp", [on("2025-03-09", 1, "23:59:59.999"), on("2025-03-10", 1, "00:00:00.000")], { currentStreak: 2 }],
    ["karma bonus lifts the level", [on("2025-03-09", 95), on("2025-03-10", 1)], { totalKarma: 100, level: "tarrow" }],
  ])("%s", (_name, events, expected) => {
    expect(computeStats(events, NOW, "UTC")).toMatchObject(expected);
  });

  const at = (iso: string): ActivityEvent => ({ id: iso, type: "task_complete", points: 5, timestamp: new Date(iso).toISOString() });
  it.each<[string, string, ActivityEvent[], string, object]>([
    // 10:00 and 18:00 on 9 March in Los Angeles are 17:00 on the 9th and 01:00 on the 10th UTC.
    ["one Los Angeles day across the UTC midnight", "America/Los_Angeles", [at("2025-03-09T10:00:00-07:00"), at("2025-03-09T18:00:00-07:00")], "2025-03-09T20:00:00-07:00", { currentStreak: 1, longestStreak: 1, lastActiveDate: "2025-03-09" }],
    ["Tokyo's day does not end at 09:00", "Asia/Tokyo", [at("2025-03-10T08:30:00+09:00"), at("2025-03-10T09:30:00+09:00")], "2025-03-10T23:00:00+09:00", { currentStreak: 1, longestStreak: 1 }],
    ["late evenings on three Berlin days across the spring change", "Europe/Berlin", [at("2025-03-29T23:30:00+01:00"), at("2025-03-30T23:30:00+02:00"), at("2025-03-31T23:30:00+02:00")], "2025-03-31T23:45:00+02:00", { currentStreak: 3, longestStreak: 3, lastActiveDate: "2025-03-31" }],
    ["Los Angeles days around the autumn change, today not yet active", "America/Los_Angeles", [at("2025-11-01T23:30:00-07:00"), at("2025-11-02T00:30:00-07:00"), at("2025-11-02T23:30:00-08:00")], "2025-11-03T08:00:00-08:00", { currentStreak: 2, longestStreak: 2 }],
    ["Lord Howe's half-hour change", "Australia/Lord_Howe", [at("2025-04-05T23:50:00+11:00"), at("2025-04-06T23:50:00+10:30")], "2025-04-06T23:55:00+10:30", { currentStreak: 2 }],
  ])("%s", (_name, zone, events, now, expected) => {
    expect(computeStats(events, new Date(now), zone)).toMatchObject(expected);
  });
});
