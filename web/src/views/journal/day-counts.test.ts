import { beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import type { ActivityType } from "../../core/records";
import { activityDayRange, focusMinutes, loadDayCounts } from "./day-counts";

const NOW = new Date("2025-06-15T12:00:00.000Z");

describe("loadDayCounts", () => {
  let provider: MemoryProvider;
  let n = 0;
  const put = (type: ActivityType, timestamp: string, durationSeconds?: number) =>
    provider.putActivity({
      id: `a${++n}`,
      type,
      points: 1,
      timestamp,
      ...(durationSeconds === undefined ? {} : { metadata: { durationSeconds } }),
    });

  beforeEach(async () => {
    provider = new MemoryProvider();
    await provider.init();
  });

  it("counts the day's completed tasks and sums the day's focus periods, leaving other days out", async () => {
    await put("task_complete", "2025-06-15T00:00:00.000Z");
    await put("task_complete", "2025-06-15T23:59:59.999Z");
    await put("task_complete", "2025-06-14T23:59:59.999Z");
    await put("focus_complete", "2025-06-15T08:00:00.000Z", 1500);
    await put("focus_complete", "2025-06-15T09:00:00.000Z", 1500);
    await put("focus_complete", "2025-06-15T10:00:00.000Z");
    await put("focus_complete", "2025-06-14T09:00:00.000Z", 3000);
    const counts = await loadDayCounts(provider, NOW, "UTC");
    expect(counts).toMatchObject({ tasksCompleted: 2, focusSeconds: 3000 });
    expect(focusMinutes(counts!.focusSeconds)).toBe(50);
  });

  it("is null when the stats cannot be read, and counts 0 when the activity cannot", async () => {
    vi.spyOn(provider, "getActivityEvents").mockRejectedValue(new Error("read failed"));
    expect(await loadDayCounts(provider, NOW)).toEqual({ streak: 0, tasksCompleted: 0, focusSeconds: 0 });
    vi.spyOn(provider, "getStats").mockRejectedValue(new Error("read failed"));
    expect(await loadDayCounts(provider, NOW)).toBeNull();
  });

  it("takes the streak from the stats", async () => {
    vi.spyOn(provider, "getStats").mockResolvedValue({ totalKarma: 9, level: "x", currentStreak: 4, longestStreak: 6, lastActiveDate: "" });
    expect((await loadDayCounts(provider, NOW))?.streak).toBe(4);
  });
});

describe("activityDayRange and focusMinutes", () => {
  it.each([
    ["UTC", "2025-01-01T23:30:00.000Z", "2025-01-01T00:00:00.000Z", "2025-01-01T23:59:59.999Z"],
    ["America/Los_Angeles", "2025-01-02T07:30:00.000Z", "2025-01-01T08:00:00.000Z", "2025-01-02T07:59:59.999Z"],
    ["Asia/Tokyo", "2025-01-01T00:30:00.000Z", "2024-12-31T15:00:00.000Z", "2025-01-01T14:59:59.999Z"],
  ])("spans the current local day in %s", (zone, now, since, until) => {
    expect(activityDayRange(new Date(now), zone)).toEqual({ since, until });
  });

  it.each([
    [0, 0],
    [59, 0],
    [60, 1],
    [1499, 24],
    [-5, 0],
    [Number.NaN, 0],
  ])("%d seconds are %d minutes", (seconds, minutes) => {
    expect(focusMinutes(seconds)).toBe(minutes);
  });
});
