import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { advanceSeconds, recordedTimer, storageWith, storedState, tabsOfOneProfile, type RecordedTimer } from "./timer-test-kit";
import type { TimerMode } from "./timer-state";

const T0 = new Date("2025-03-10T09:00:00Z").getTime();
let rec: RecordedTimer | undefined;

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
});
afterEach(() => {
  rec?.dispose();
  rec = undefined;
  vi.useRealTimers();
});

function make(storage = storageWith({})): RecordedTimer {
  rec = recordedTimer(storage);
  return rec;
}

describe("a focus period", () => {
  it("counts down from the wall clock and completes into a break", async () => {
    const r = make();
    r.timer.linkTask("t1", "Write report");
    r.timer.start();
    expect(r.timer.state()).toMatchObject({ status: "running", mode: "focus", duration: 1500, remaining: 1500, startedAt: T0 });

    await advanceSeconds(600);
    expect(r.timer.display()).toBe("15:00");
    expect(r.timer.progress()).toBeCloseTo(0.4);
    // The stored start gives the time left to every tab; a tick stores nothing of its own.
    expect(storedState(r.storage)).toMatchObject({ status: "running", startedAt: T0, remaining: 1500 });
    expect(r.events).toEqual([]);

    await advanceSeconds(900);
    expect(r.events).toEqual([{ durationSeconds: 1500, taskId: "t1" }]);
    expect(r.chimes).toBe(1);
    expect(r.notifications).toEqual([{ mode: "focus", taskTitle: "Write report" }]);
    const after = r.timer.state();
    expect(after).toMatchObject({ status: "completed", mode: "break", duration: 300, remaining: 300, startedAt: null, completedSessions: 1, taskId: "t1" });
    expect(storedState(r.storage)).toEqual(after);
    // Nothing keeps ticking after the end.
    expect(vi.getTimerCount()).toBe(0);
  });

  it("loses no time when ticks are throttled", async () => {
    const r = make();
    r.timer.start();
    vi.setSystemTime(T0 + 437_000); // the page slept without ticking
    await vi.advanceTimersByTimeAsync(250);
    expect(r.timer.state().remaining).toBe(1500 - 437);
  });

  it("keeps the time spent when the system clock goes back", async () => {
    const r = make();
    r.timer.start();
    await advanceSeconds(100);
    vi.setSystemTime(T0 - 3_600_000);
    await advanceSeconds(1);
    expect(r.timer.state().remaining).toBe(1400);
    await advanceSeconds(10);
    expect(r.timer.state().remaining).toBe(1390);
  });

  it("pauses with the time left and resumes the same period", async () => {
    const r = make();
    r.timer.start();
    await advanceSeconds(61);
    r.timer.pause();
    expect(r.timer.state()).toMatchObject({ status: "paused", remaining: 1439, startedAt: null });
    await advanceSeconds(300);
    expect(r.timer.state().remaining).toBe(1439);

    r.timer.start();
    expect(r.timer.state()).toMatchObject({ status: "running", duration: 1500, remaining: 1439, startedAt: Date.now() - 61_000 });
    await advanceSeconds(1439);
    expect(r.events).toEqual([{ durationSeconds: 1500, taskId: null }]);
  });

  it("keeps exactly one ticker however often it is started", () => {
    const r = make();
    r.timer.start();
    r.timer.startForTask("a", "A");
    r.timer.startForTask("b", "B");
    r.timer.start();
    expect(vi.getTimerCount()).toBe(1);
    r.timer.pause();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("reset returns to an idle focus period and clears counts and the link", async () => {
    const r = make(storageWith({ settings: { ...storedDefaults(), focusMinutes: 1 } }));
    r.timer.startForTask("t1", "Task");
    await advanceSeconds(60);
    expect(r.timer.state().completedSessions).toBe(1);
    r.timer.reset();
    expect(r.timer.state()).toMatchObject({ status: "idle", mode: "focus", duration: 60, remaining: 60, startedAt: null, completedSessions: 0, taskId: null, taskTitle: null });
    expect(vi.getTimerCount()).toBe(0);
  });
});

function storedDefaults() {
  return { focusMinutes: 25, breakMinutes: 5, longBreakMinutes: 15, longBreakInterval: 4, autoStartBreaks: false, autoStartFocus: false };
}

describe("the cycle of periods", () => {
  it("follows every longBreakInterval-th focus period with a long break and keeps counting", async () => {
    const r = make(storageWith({ duration: 60, remaining: 60, settings: { ...storedDefaults(), focusMinutes: 1, longBreakInterval: 4 } }));
    const breaks: TimerMode[] = [];
    for (let i = 0; i < 12; i++) {
      r.timer.start();
      await advanceSeconds(60);
      breaks.push(r.timer.state().mode);
      r.timer.skip(); // skip the break
      expect(r.timer.state()).toMatchObject({ mode: "focus", status: "completed", completedSessions: i + 1 });
    }
    const expected = Array.from({ length: 12 }, (_, i) => ((i + 1) % 4 === 0 ? "long-break" : "break"));
    expect(breaks).toEqual(expected);
    expect(r.events).toHaveLength(12);
  });

  it.each([
    { autoStartBreaks: false, autoStartFocus: false, afterFocus: "completed", afterBreak: "completed" },
    { autoStartBreaks: true, autoStartFocus: false, afterFocus: "running", afterBreak: "completed" },
    { autoStartBreaks: false, autoStartFocus: true, afterFocus: "completed", afterBreak: "running" },
    { autoStartBreaks: true, autoStartFocus: true, afterFocus: "running", afterBreak: "running" },
  ])("auto-start breaks $autoStartBreaks, focus $autoStartFocus", async ({ autoStartBreaks, autoStartFocus, afterFocus, afterBreak }) => {
    const settings = { ...storedDefaults(), focusMinutes: 1, breakMinutes: 2, autoStartBreaks, autoStartFocus };
    const r = make(storageWith({ duration: 60, remaining: 60, settings }));
    r.timer.start();
    await advanceSeconds(60);
    expect(r.timer.state()).toMatchObject({ mode: "break", status: afterFocus, duration: 120, remaining: 120, startedAt: afterFocus === "running" ? Date.now() : null });
    expect(vi.getTimerCount()).toBe(afterFocus === "running" ? 1 : 0);

    if (afterFocus === "completed") r.timer.start();
    await advanceSeconds(120);
    expect(r.timer.state()).toMatchObject({ mode: "focus", status: afterBreak, duration: 60, completedSessions: 1 });
    expect(r.notifications.map((n) => n.mode)).toEqual(["focus", "break"]);
    expect(r.events).toHaveLength(1);
  });
});

describe("skip", () => {
  it("moves a focus period on to a short break without counting or announcing it", async () => {
    // The fourth period would have earned the long break had it been completed.
    const r = make(storageWith({ status: "running", startedAt: T0, completedSessions: 3, taskId: "t", taskTitle: "T" }));
    r.timer.restore();
    await advanceSeconds(60);
    r.timer.skip();
    expect(r.timer.state()).toMatchObject({ status: "completed", mode: "break", duration: 300, completedSessions: 3, taskId: "t" });
    expect(r.events).toEqual([]);
    expect(r.notifications).toEqual([]);
    expect(r.chimes).toBe(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    { mode: "break" as const, status: "running" as const },
    { mode: "long-break" as const, status: "paused" as const },
  ])("ends a $status $mode into a ready focus period", ({ mode, status }) => {
    const r = make(storageWith({ mode, status, duration: 300, remaining: 200, startedAt: status === "running" ? T0 : null, completedSessions: 4 }));
    r.timer.skip();
    expect(r.timer.state()).toMatchObject({ status: "completed", mode: "focus", duration: 1500, remaining: 1500, completedSessions: 4 });
    expect(r.events).toEqual([]);
    expect(r.notifications).toEqual([{ mode, taskTitle: null }]);
  });
});

describe("startForTask", () => {
  it("replaces a running period without completing it and starts the count again", async () => {
    const r = make(storageWith({ mode: "break", status: "running", duration: 300, remaining: 100, startedAt: T0 - 200_000, completedSessions: 3 }));
    r.timer.restore();
    r.timer.startForTask("t9", "Plan week");
    expect(r.timer.state()).toMatchObject({ status: "running", mode: "focus", duration: 1500, remaining: 1500, startedAt: T0, taskId: "t9", taskTitle: "Plan week", completedSessions: 0 });
    await advanceSeconds(120);
    expect(r.events).toEqual([]);
    expect(r.chimes).toBe(0);
    expect(r.timer.state().remaining).toBe(1380);
  });
});

describe("updateSettings", () => {
  it("changes an idle focus period at once", () => {
    const r = make();
    r.timer.updateSettings({ focusMinutes: 50 });
    expect(r.timer.state()).toMatchObject({ duration: 3000, remaining: 3000 });
    expect(r.timer.display()).toBe("50:00");
    expect(storedState(r.storage).settings.focusMinutes).toBe(50);
  });

  it("leaves a running period's length alone and applies from the next period", async () => {
    const r = make();
    r.timer.start();
    await advanceSeconds(100);
    r.timer.updateSettings({ focusMinutes: 10, breakMinutes: 7 });
    expect(r.timer.state()).toMatchObject({ duration: 1500, remaining: 1400 });
    await advanceSeconds(1400);
    expect(r.events).toEqual([{ durationSeconds: 1500, taskId: null }]);
    expect(r.timer.state()).toMatchObject({ mode: "break", duration: 420 });
  });
});

describe("start-up", () => {
  it.each([
    { name: "ten minutes into a period", elapsedMs: 600_000, remaining: 900, completes: false },
    { name: "just under its end", elapsedMs: 1_499_999, remaining: 1, completes: false },
    { name: "exactly at its end", elapsedMs: 1_500_000, remaining: 300, completes: true },
    { name: "long after its end", elapsedMs: 86_400_000, remaining: 300, completes: true },
  ])("picks up a stored running period $name", async ({ elapsedMs, remaining, completes }) => {
    const r = make(storageWith({ status: "running", startedAt: T0 - elapsedMs, remaining: 1500, taskId: "t", taskTitle: "T" }));
    r.timer.restore();
    expect(r.timer.state().remaining).toBe(remaining);
    expect(r.events).toEqual(completes ? [{ durationSeconds: 1500, taskId: "t" }] : []);
    expect(r.chimes).toBe(completes ? 1 : 0);
    expect(r.notifications).toEqual(completes ? [{ mode: "focus", taskTitle: "T" }] : []);
    if (!completes) {
      // It keeps counting and completes once the rest has passed.
      await advanceSeconds(remaining - 1);
      expect(r.timer.state()).toMatchObject({ mode: "focus", remaining: 1 });
      await advanceSeconds(1);
      expect(r.events).toEqual([{ durationSeconds: 1500, taskId: "t" }]);
    }
  });

  it.each([
    { status: "paused" as const, mode: "focus" as const, remaining: 754 },
    { status: "completed" as const, mode: "break" as const, remaining: 300 },
    { status: "idle" as const, mode: "focus" as const, remaining: 1500 },
  ])("brings a $status timer back exactly as stored, without ticking", async ({ status, mode, remaining }) => {
    const storage = storageWith({ status, mode, duration: mode === "focus" ? 1500 : 300, remaining, completedSessions: 2 });
    const before = storedState(storage);
    const r = make(storage);
    r.timer.restore();
    await advanceSeconds(5);
    expect(r.timer.state()).toEqual(before);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("two tabs of one profile", () => {
  let tabs: RecordedTimer[] = [];
  afterEach(() => {
    for (const t of tabs) t.dispose();
    tabs = [];
  });
  const total = (pick: (t: RecordedTimer) => number) => tabs.reduce((n, t) => n + pick(t), 0);

  it("follow each other's start, pause and reset", async () => {
    tabs = tabsOfOneProfile(2);
    const [a, b] = tabs;
    a.timer.start();
    await advanceSeconds(1);
    expect(b.timer.state()).toMatchObject({ status: "running", startedAt: T0 });
    b.timer.pause();
    await advanceSeconds(1);
    expect(a.timer.isPaused()).toBe(true);
    a.timer.reset();
    await advanceSeconds(1);
    expect(b.timer.isIdle()).toBe(true);
  });

  it.each([
    ["both ticking", false],
    ["one opened after the period ran out", true],
  ])("complete a period once, %s: one announcement, one chime, one notification", async (_name, lateTab) => {
    if (lateTab) {
      // Both open on a period that ran out while no tab was open.
      tabs = tabsOfOneProfile(2, { status: "running", mode: "focus", duration: 1500, remaining: 1500, startedAt: T0 - 1600_000 });
      for (const t of tabs) t.timer.restore();
      await advanceSeconds(1);
    } else {
      tabs = tabsOfOneProfile(2);
      tabs[0].timer.start();
      await advanceSeconds(1501);
    }
    expect(tabs.flatMap((t) => t.events)).toEqual([{ durationSeconds: 1500, taskId: null }]);
    expect([total((t) => t.chimes), total((t) => t.notifications.length)]).toEqual([1, 1]);
    for (const t of tabs) expect(t.timer.state()).toMatchObject({ mode: "break", completedSessions: 1 });
  });

  it("skipping in one tab completes nothing in either", async () => {
    tabs = tabsOfOneProfile(2);
    tabs[0].timer.start();
    await advanceSeconds(60);
    tabs[1].timer.skip();
    await advanceSeconds(1500);
    expect(tabs.flatMap((t) => t.events)).toEqual([]);
    for (const t of tabs) expect(t.timer.state().mode).toBe("break");
  });
});
