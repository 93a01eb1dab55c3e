import { describe, expect, it } from "vitest";
import { TIMER_STORAGE_KEY, loadTimerState, saveTimerState } from "./timer-storage";
import { DEFAULT_TIMER_SETTINGS, initialTimerState } from "./timer-state";
import { memoryStorage } from "./timer-test-kit";

describe("loadTimerState", () => {
  it.each([
    ["a missing key", undefined],
    ["text that is not JSON", "{status: running"],
    ["JSON null", "null"],
    ["a JSON number", "42"],
    ["a JSON string", '"running"'],
    ["a JSON list", "[1,2]"],
  ])("gives the initial state for %s", (_, text) => {
    const storage = memoryStorage(text === undefined ? {} : { [TIMER_STORAGE_KEY]: text });
    expect(loadTimerState(storage)).toEqual(initialTimerState());
  });

  it("fills settings missing from an older stored value with their defaults and keeps unknown fields", () => {
    const older = { status: "paused", mode: "break", duration: 300, remaining: 120, completedSessions: 2, legacy: true, settings: { focusMinutes: 40, extra: 1 } };
    const storage = memoryStorage({ [TIMER_STORAGE_KEY]: JSON.stringify(older) });
    expect(loadTimerState(storage)).toEqual({
      ...initialTimerState(),
      ...older,
      settings: { ...DEFAULT_TIMER_SETTINGS, focusMinutes: 40, extra: 1 },
    });
  });

  it("takes default settings when the stored settings are not a record", () => {
    const storage = memoryStorage({ [TIMER_STORAGE_KEY]: JSON.stringify({ remaining: 10, settings: "fast" }) });
    expect(loadTimerState(storage)).toMatchObject({ remaining: 10, settings: DEFAULT_TIMER_SETTINGS });
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["an unknown status and mode", { status: "exploded", mode: 3, remaining: 60 }, { status: "idle", mode: "focus", remaining: 60 }],
    ["text and negative numbers for the lengths", { duration: "1500", remaining: -5, completedSessions: 2 }, { duration: 1500, remaining: 1500, completedSessions: 2 }],
    ["a text start for a running period", { status: "running", startedAt: "noon", remaining: 90 }, { status: "paused", startedAt: null, remaining: 90 }],
    ["a task given as a number", { taskId: 12, taskTitle: { t: 1 } }, { taskId: null, taskTitle: null }],
    ["settings of the wrong kind, zero or huge text", { settings: { focusMinutes: 0, breakMinutes: "5", autoStartBreaks: "yes", longBreakMinutes: 20, note: "x".repeat(1_000_000) } },
      { settings: { ...DEFAULT_TIMER_SETTINGS, longBreakMinutes: 20, note: "x".repeat(1_000_000) } }],
  ])("takes the initial value for each unreadable field alone: %s", (_, stored, expected) => {
    const storage = memoryStorage({ [TIMER_STORAGE_KEY]: JSON.stringify(stored) });
    expect(loadTimerState(storage)).toEqual({ ...initialTimerState(), ...expected });
  });

  it("gives the initial state when storage cannot be read", () => {
    const storage = { getItem: () => { throw new Error("SecurityError"); }, setItem: () => {} };
    expect(loadTimerState(storage)).toEqual(initialTimerState());
  });
});

describe("saveTimerState", () => {
  it("round-trips the whole state", () => {
    const storage = memoryStorage();
    const state = { ...initialTimerState(), status: "running" as const, startedAt: 1_700_000_000_000, taskId: "abc", taskTitle: "Ünïcode ✓" };
    saveTimerState(state, storage);
    expect(loadTimerState(storage)).toEqual(state);
  });

  it("survives a full storage", () => {
    const storage = { getItem: () => null, setItem: () => { throw new DOMException("full", "QuotaExceededError"); } };
    expect(() => saveTimerState(initialTimerState(), storage)).not.toThrow();
  });
});
