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
    // Access itself throws where storage is disabled: the timer then keeps no state.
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
    // An unreadable stored state starts the timer afresh.
    return initial;
  }
  if (!isRecord(stored)) return initial;
  const settings: Record<string, unknown> = { ...DEFAULT_TIMER_SETTINGS, ...(isRecord(stored.settings) ? stored.settings : {}) };
  for (const [key, fallback] of Object.entries(DEFAULT_TIMER_SETTINGS)) {
    const value = settings[key];
    const fits = typeof fallback === "number" ? isCount(value) && value > 0 : typeof value === "boolean";
    if (!fits) settings[key] = fallback;
  }
  const state = { ...initial, ...stored, settings } as Record<string, unknown>;
  // Each field of the wrong kind falls back alone: a text or NaN here would
  // show as "NaN:NaN" or stop the timer from ever finishing.
  const fieldFits: Record<string, (v: unknown) => boolean> = {
    status: (v) => STATUSES.includes(v as TimerState["status"]),
    mode: (v) => MODES.includes(v as TimerState["mode"]),
    duration: isCount,
    remaining: isCount,
    completedSessions: isCount,
    startedAt: (v) => v === null || (typeof v === "number" && Number.isFinite(v)),
    taskId: (v) => v === null || typeof v === "string",
    taskTitle: (v) => v === null || typeof v === "string",
  };
  for (const [key, fits] of Object.entries(fieldFits)) {
    if (!fits(state[key])) state[key] = initial[key as keyof TimerState];
  }
  // A running period needs its start; without one it waits, paused, where it was.
  if (state.status === "running" && state.startedAt === null) state.status = "paused";
  return state as unknown as TimerState;
}

const STATUSES: readonly TimerState["status"][] = ["idle", "running", "paused", "completed"];
const MODES: readonly TimerState["mode"][] = ["focus", "break", "long-break"];

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0;
}

/**
 * Writes the whole state; a full or blocked storage only costs persistence, never the running
 * timer. True when the state is stored.
 */
export function saveTimerState(state: TimerState, storage: TimerStorage | null = defaultTimerStorage()): boolean {
  try {
    if (!storage) return false;
    storage.setItem(TIMER_STORAGE_KEY, JSON.stringify(state));
    return true;
  } catch {
    /* quota exceeded or storage disabled */
    return false;
  }
}
