// Test doubles shared by the timer's tests: an in-memory storage and a timer
// model whose side effects are recorded instead of performed.
import { vi } from "vitest";
import { createRoot } from "solid-js";
import { createFocusTimer, type FocusTimer, type FocusTimerOptions } from "./focus-timer";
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
export function recordedTimer(storage = memoryStorage(), options: Pick<FocusTimerOptions, "exclusive" | "watch"> = {}): RecordedTimer {
  const rec = { chimes: 0, notifications: [], events: [] } as unknown as RecordedTimer;
  createRoot((dispose) => {
    rec.timer = createFocusTimer({
      storage,
      chime: () => void rec.chimes++,
      notify: (mode, taskTitle) => void rec.notifications.push({ mode, taskTitle }),
      announce: (detail) => void rec.events.push(detail),
      ...options,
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

/** How late the other tabs see a write and hear its event in `tabsOfOneProfile`. */
const STORAGE_EVENT_DELAY_MS = 20;

/**
 * Timers of several tabs over one profile's storage. As in a browser, each tab reads its own
 * copy of local storage, which another tab's write reaches a little later with its `storage`
 * event; a completion runs only in the first tab that claims its period, as a held Web Lock
 * lets it. `stored` is the state found on opening.
 */
export function tabsOfOneProfile(count: number, stored: Partial<TimerState> | null = null): RecordedTimer[] {
  const opened = stored ? storageWith(stored) : memoryStorage();
  const tabs: Array<{ storage: ReturnType<typeof memoryStorage>; changed: Array<() => void> }> = [];
  const claimed = new Set<string>();
  const exclusive = (period: string, work: () => void) => {
    setTimeout(() => {
      if (claimed.has(period)) return;
      claimed.add(period);
      work();
    }, 0);
  };
  for (let tab = 0; tab < count; tab++) {
    const own = memoryStorage(Object.fromEntries(opened.data));
    const storage: ReturnType<typeof memoryStorage> = {
      data: own.data,
      getItem: own.getItem,
      setItem: (key, value) => {
        own.setItem(key, value);
        // Delivered as a later task, as the browser delivers it: a tab may act before it sees the write.
        for (const [other, t] of tabs.entries()) {
          if (other === tab) continue;
          setTimeout(() => {
            t.storage.data.set(key, String(value));
            for (const changed of t.changed) changed();
          }, STORAGE_EVENT_DELAY_MS);
        }
      },
    };
    tabs.push({ storage, changed: [] });
  }
  return tabs.map(({ storage, changed: watchers }) =>
    recordedTimer(storage, {
      exclusive,
      watch: (changed) => {
        watchers.push(changed);
        return () => watchers.splice(watchers.indexOf(changed), 1);
      },
    }),
  );
}
