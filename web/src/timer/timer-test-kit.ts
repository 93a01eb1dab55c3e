// Test doubles shared by the timer's tests: an in-memory storage and a timer
// model whose side effects are recorded instead of performed.
import { vi } from "vitest";
import { createRoot } from "solid-js";
import { createFocusTimer, type FocusTimer } from "./focus-timer";
import { TIMER_STORAGE_KEY, type TimerStorage } from "./timer-storage";
import { initialTimerState, type FocusCompleteDetail, type TimerMode, type TimerState } from "./timer-state";

/** A `Storage`-like map whose contents tests can read. */
export function memoryStorage(initial: Record<string, string> = {}): TimerStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, String(value)),
  };
}

/** A storage holding the given timer state, laid over the initial state. */
export function storageWith(patch: Partial<TimerState>): ReturnType<typeof memoryStorage> {
  return memoryStorage({ [TIMER_STORAGE_KEY]: JSON.stringify({ ...initialTimerState(), ...patch }) });
}

/** Reads the stored timer state back. */
export function storedState(storage: ReturnType<typeof memoryStorage>): TimerState {
  return JSON.parse(storage.data.get(TIMER_STORAGE_KEY) ?? "null");
}

/** A timer model with recorded side effects, created in its own reactive root. */
export interface RecordedTimer {
  timer: FocusTimer;
  storage: ReturnType<typeof memoryStorage>;
  chimes: number;
  notifications: Array<{ mode: TimerMode; taskTitle: string | null }>;
  events: FocusCompleteDetail[];
  dispose(): void;
}

/** Creates a model over `storage`, recording chimes, notifications and focus-complete announcements. */
export function recordedTimer(storage = memoryStorage()): RecordedTimer {
  const rec = { chimes: 0, notifications: [], events: [] } as unknown as RecordedTimer;
  createRoot((dispose) => {
    rec.timer = createFocusTimer({
      storage,
      chime: () => void rec.chimes++,
      notify: (mode, taskTitle) => void rec.notifications.push({ mode, taskTitle }),
      announce: (detail) => void rec.events.push(detail),
    });
    rec.dispose = () => {
      rec.timer.dispose();
      dispose();
    };
  });
  rec.storage = storage;
  return rec;
}

/** Moves the fake clock forward by whole seconds, running timers and the microtasks they queue. */
export async function advanceSeconds(seconds: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(seconds * 1000);
}
