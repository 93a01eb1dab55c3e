import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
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

// Today's header, journal day, due lists, counts and streak use one day: the computer's calendar
// day, as the journal and due days always did. The settings' zone is for events only. This
// replaces the rules that counted UTC days:
// - "A day here is a UTC calendar day" and "The once-a-day key changes at 00:00 UTC, not at local
//   midnight": the day, and the once-a-day key (activity-logger.test.tsx), change at the
//   computer's midnight;
// - "Activity only on the UTC day before today: currentStreak 1": the computer's day before;
// - "TodayStats counts the task_complete activities of the current UTC day": the computer's day;
// - "a change of daylight-saving time ... changes nothing, and neither does the local time zone":
//   the days are the computer's own, a change of its clocks included (activity.test.ts, each zone).
describe("the counts of Today's bar, by the computer's day whatever the settings' zone", () => {
  let provider: MemoryProvider;
  let n = 0;
  const done = (at: Date) => provider.putActivity({ id: `d${++n}`, type: "task_complete", points: 5, timestamp: at.toISOString() });
  const local = (day: number, hour: number, minute = 0) => new Date(2025, 5, day, hour, minute);

  beforeEach(async () => {
    provider = new MemoryProvider();
    await provider.init();
    const far = new Date().getTimezoneOffset() <= 0 ? "Pacific/Pago_Pago" : "Pacific/Kiritimati";
    localStorage.setItem("quillmoor_settings", JSON.stringify({ timezone: far }));
  });
  afterEach(() => localStorage.removeItem("quillmoor_settings"));

  it.each<[string, Date[], Date, { tasksCompleted: number; streak: number }]>([
    ["a task done just after midnight counts for today", [local(15, 0, 30)], local(15, 12), { tasksCompleted: 1, streak: 1 }],
    ["a task done late in the evening counts for today, not tomorrow", [local(15, 23, 30)], local(15, 23, 45), { tasksCompleted: 1, streak: 1 }],
    ["yesterday's late task is yesterday's: no task today, a streak of 1", [local(14, 23, 30)], local(15, 0, 15), { tasksCompleted: 0, streak: 1 }],
    ["this morning and last night: one today, a streak of 2", [local(14, 22), local(15, 7)], local(15, 9), { tasksCompleted: 1, streak: 2 }],
  ])("%s", async (_name, completions, now, expected) => {
    for (const at of completions) await done(at);
    vi.useFakeTimers({ toFake: ["Date"], now });
    try {
      expect(await loadDayCounts(provider, now)).toMatchObject(expected);
    } finally {
      vi.useRealTimers();
    }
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
