import { describe, expect, it } from "vitest";
import { formatDisplay, initialTimerState, modeLength, progressOf, DEFAULT_TIMER_SETTINGS } from "./timer-state";

describe("formatDisplay", () => {
  it.each([
    [1500, "25:00"],
    [247, "04:07"],
    [7200, "120:00"],
    [59, "00:59"],
    [0, "00:00"],
    [-12, "00:00"],
  ])("%i seconds reads %s", (seconds, text) => {
    expect(formatDisplay(seconds)).toBe(text);
  });
});

describe("progressOf", () => {
  it.each([
    { duration: 1500, remaining: 1500, progress: 0 },
    { duration: 1500, remaining: 375, progress: 0.75 },
    { duration: 300, remaining: 0, progress: 1 },
    { duration: 0, remaining: 0, progress: 0 },
  ])("$remaining of $duration left is $progress", ({ duration, remaining, progress }) => {
    expect(progressOf({ ...initialTimerState(), duration, remaining })).toBeCloseTo(progress);
  });
});

describe("modeLength", () => {
  it("takes each mode's minutes from the settings", () => {
    const settings = { ...DEFAULT_TIMER_SETTINGS, focusMinutes: 50, breakMinutes: 10, longBreakMinutes: 30 };
    expect([modeLength(settings, "focus"), modeLength(settings, "break"), modeLength(settings, "long-break")]).toEqual([3000, 600, 1800]);
  });
});

describe("initialTimerState", () => {
  it("gives each caller its own settings object", () => {
    const a = initialTimerState();
    a.settings.focusMinutes = 3;
    expect(initialTimerState().settings.focusMinutes).toBe(25);
    expect(DEFAULT_TIMER_SETTINGS.focusMinutes).toBe(25);
  });
});
