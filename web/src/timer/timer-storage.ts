// Keeps the whole timer state in local storage so a period survives a reload.
import { DEFAULT_TIMER_SETTINGS, initialTimerState, type TimerState } from "./timer-state";

/** Local-storage key that holds the timer state as JSON. */
export const TIMER_STORAGE_KEY = "qm:timer";

/** The subset of `Storage` the timer uses, so tests can hand in their own. */
export type TimerStorage = Pick<Storage, "getItem" | "setItem">;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Page local storage, or null where the platform refuses access to it. */
export function defaultTimerStorage(): TimerStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/**
 * Reads the stored state laid over the initial state, with the stored settings
 * laid over the defaults, so values written by an older version gain the new
 * fields. Missing or unreadable values give the initial state.
 */
export function loadTimerState(storage: TimerStorage | null = defaultTimerStorage()): TimerState {
  const initial = initialTimerState();
  let stored: unknown;
  try {
    const text = storage?.getItem(TIMER_STORAGE_KEY);
    if (text === null || text === undefined) return initial;
    stored = JSON.parse(text);
  } catch {
    return initial;
  }
  if (!isRecord(stored)) return initial;
  const settings = isRecord(stored.settings) ? stored.settings : {};
  return { ...initial, ...stored, settings: { ...DEFAULT_TIMER_SETTINGS, ...settings } } as TimerState;
}

/** Writes the whole state; a full or blocked storage only costs persistence, never the running timer. */
export function saveTimerState(state: TimerState, storage: TimerStorage | null = defaultTimerStorage()): void {
  try {
    storage?.setItem(TIMER_STORAGE_KEY, JSON.stringify(state));
  } catch {
    /* quota exceeded or storage disabled */
  }
}
