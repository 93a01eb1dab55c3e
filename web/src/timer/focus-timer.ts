// The timer model: reactive state over the pure transitions, the one ticker,
// persistence of every change, and the side effects of a period's end.
import { createSignal, type Accessor } from "solid-js";
import { sendEvent } from "../core/events";
import {
  completePeriod,
  formatDisplay,
  linkTimerTask,
  pauseTimer,
  progressOf,
  resetTimer,
  skipPeriod,
  startTimer,
  startTimerForTask,
  tickTimer,
  updateTimerSettings,
  type FocusCompleteDetail,
  type PeriodEnd,
  type TimerMode,
  type TimerSettings,
  type TimerState,
} from "./timer-state";
import { defaultTimerStorage, loadTimerState, saveTimerState, TIMER_STORAGE_KEY, type TimerStorage } from "./timer-storage";
import { playChime } from "./chime";
import { requestNotificationPermission, showTimerNotification } from "./notify";

/** Interval of the ticker. Time left is read from the clock, so this only sets how fresh the display is. */
export const TICK_MS = 250;

/** The focus timer as views use it; every read is reactive. */
export interface FocusTimer {
  state: Accessor<TimerState>;
  isRunning: Accessor<boolean>;
  isPaused: Accessor<boolean>;
  isIdle: Accessor<boolean>;
  isCompleted: Accessor<boolean>;
  /** Fraction of the current period spent, 0 to 1. */
  progress: Accessor<number>;
  /** Time left as MM:SS. */
  display: Accessor<string>;
  start(): void;
  pause(): void;
  reset(): void;
  skip(): void;
  linkTask(id: string, title: string): void;
  unlinkTask(): void;
  updateSettings(patch: Partial<TimerSettings>): void;
  /** Starts a fresh focus period linked to the task, dropping whatever ran before. */
  startForTask(id: string, title: string): void;
  /** Start-up: picks a stored running period back up, completing it at once when it ran out meanwhile. */
  restore(): void;
  /** Stops the ticker; the state stays stored. */
  dispose(): void;
}

/** What the model needs from the outside world; tests stand in for each of these. */
export interface FocusTimerOptions {
  storage?: TimerStorage | null;
  now?: () => number;
  chime?: () => void;
  notify?: (mode: TimerMode, taskTitle: string | null) => void;
  /**
   * Asks for the notification permission while it is undecided; run by `start` and
   * `startForTask` before anything else, inside the click that called them.
   */
  askNotificationPermission?: () => void;
  /** Receives each completed focus period; by default sent as `qm:focus-complete` on the window. */
  announce?: (detail: FocusCompleteDetail) => void;
  /**
   * Runs `work` only in the first page of the profile that claims `period`, so that a period
   * that ends in several tabs is completed by one; by default a Web Lock per period where the
   * platform has them.
   */
  exclusive?: (period: string, work: () => void) => void;
  /**
   * Calls `changed` whenever another page stores a new timer state, until the returned
   * function is called; by default the window's `storage` event for the timer's key.
   */
  watch?: (changed: () => void) => () => void;
}

/** The prefix of the Web Lock a tab takes to complete one period. */
const PERIOD_LOCK = "quillmoor-timer-period";

/**
 * How long the tab that completed a period keeps its claim. Local storage reaches other tabs
 * only after a while, so a tab that took turns under one lock could still read the period as
 * running and complete it again; a claim held this long outlasts that and every tick.
 */
const PERIOD_CLAIM_MS = 10 * 60_000;

/** Runs `work` in the first tab that asks for `period`'s lock, or at once where the platform has no Web Locks. */
export function underPeriodLock(period: string, work: () => void): void {
  const locks = typeof navigator === "undefined" ? undefined : navigator.locks;
  if (!locks) return work();
  locks
    .request(`${PERIOD_LOCK}:${period}`, { ifAvailable: true }, (lock) => {
      if (!lock) return undefined;
      work();
      return new Promise<void>((resolve) => setTimeout(resolve, PERIOD_CLAIM_MS));
    })
    .catch((error: unknown) => {
      console.warn("[quillmoor] The timer's lock failed; completing the period without it:", error);
      work();
    });
}

/** The name of a running period, the same in every tab that shows it. */
function periodKey(state: TimerState): string {
  return `${state.mode}:${state.startedAt}:${state.completedSessions}`;
}

/** Listens to other pages' writes of the stored timer state. */
export function watchStoredTimer(changed: () => void): () => void {
  if (typeof window === "undefined") return () => {};
  const listener = (event: StorageEvent) => {
    if (event.key === TIMER_STORAGE_KEY || event.key === null) changed();
  };
  window.addEventListener("storage", listener);
  return () => window.removeEventListener("storage", listener);
}

/** True when `stored` is still the running period `ended` (the one a tab is about to complete). */
function isSamePeriod(stored: TimerState, ended: TimerState): boolean {
  return stored.status === "running" && stored.mode === ended.mode && stored.startedAt === ended.startedAt && stored.completedSessions === ended.completedSessions;
}

/** Sends `qm:focus-complete` on the window. */
export function dispatchFocusComplete(detail: FocusCompleteDetail): void {
  sendEvent("qm:focus-complete", detail);
}

/** Creates the timer model with its state loaded from storage. */
export function createFocusTimer(options: FocusTimerOptions = {}): FocusTimer {
  const storage = options.storage === undefined ? defaultTimerStorage() : options.storage;
  const now = options.now ?? Date.now;
  const chime = options.chime ?? (() => playChime());
  const notify = options.notify ?? ((mode, title) => showTimerNotification(mode, title));
  const askNotificationPermission = options.askNotificationPermission ?? (() => requestNotificationPermission());
  const announce = options.announce ?? dispatchFocusComplete;
  const exclusive = options.exclusive ?? underPeriodLock;

  const [state, setState] = createSignal<TimerState>(loadTimerState(storage));
  let ticker: ReturnType<typeof setInterval> | undefined;

  // Whether the stored state is this page's last one; only then can another page's change be told from it.
  let persisted = storage !== null;
  function commit(next: TimerState): void {
    if (next === state()) return;
    setState(next);
    persisted = saveTimerState(next, storage);
  }

  /** True when another page stored another period than the running one shown here (the shown one is then followed). */
  function movedOnElsewhere(): boolean {
    if (!storage || !persisted) return false;
    const current = loadTimerState(storage);
    if (isSamePeriod(current, state())) return false;
    follow(current);
    return true;
  }

  function stopTicker(): void {
    if (ticker !== undefined) clearInterval(ticker);
    ticker = undefined;
  }

  function startTicker(): void {
    stopTicker();
    ticker = setInterval(tick, TICK_MS);
  }

  /** Shows what another page stored, without storing it again. */
  function follow(stored: TimerState): void {
    setState(stored);
    if (stored.status !== "running") stopTicker();
    else if (ticker === undefined) startTicker();
  }

  /**
   * Completes the period `ended`, unless this page moved on meanwhile or another page has
   * completed it already (its stored state is then followed): one completion per period.
   */
  function completeOnce(ended: TimerState): void {
    // eslint-disable-next-line solid/reactivity -- runs once the lock is held, reading the state then
    exclusive(periodKey(ended), () => {
      const stored = storage ? loadTimerState(storage) : ended;
      if (!isSamePeriod(stored, ended)) {
        if (state() === ended) follow(stored);
        return;
      }
      if (state() === ended) finish(completePeriod(ended, now()), true);
    });
  }

  /**
   * Shows a tick's state. The time left follows from the stored start, so a tick stores
   * nothing unless the start moved (the clock went back): every tab ticks, and a tick stored
   * late would reach the other tabs after a completion and put the ended period back.
   */
  function keepTick(next: TimerState): void {
    if (next.startedAt === state().startedAt) setState(next);
    else commit(next);
  }

  function tick(): void {
    // A tick must never write this page's older period over a newer one another page stored.
    if (movedOnElsewhere()) return;
    const { state: next, finished } = tickTimer(state(), now());
    keepTick(next);
    if (!finished) return;
    // Complete after this tick's own update; a control used in between wins.
    queueMicrotask(() => {
      if (state() === next) completeOnce(next);
    });
  }

  const stopWatching = (options.watch ?? (options.storage === undefined ? watchStoredTimer : () => () => {}))(() => {
    if (storage) follow(loadTimerState(storage));
  });

  function finish(end: PeriodEnd, completed: boolean): void {
    stopTicker();
    const ended = state();
    chime();
    // A skipped focus period is not complete, so its notification would say something false.
    if (completed || ended.mode !== "focus") notify(ended.mode, ended.taskTitle);
    if (end.focusComplete) announce(end.focusComplete);
    commit(end.state);
    if (end.state.status === "running") startTicker();
  }

  return {
    state,
    isRunning: () => state().status === "running",
    isPaused: () => state().status === "paused",
    isIdle: () => state().status === "idle",
    isCompleted: () => state().status === "completed",
    progress: () => progressOf(state()),
    display: () => formatDisplay(state().remaining),
    // Browsers let a page ask only while it handles the user's own click (Firefox refuses any
    // other time), so the controls that start a period ask, synchronously, before they start it.
    start() {
      askNotificationPermission();
      commit(startTimer(state(), now()));
      startTicker();
    },
    pause() {
      stopTicker();
      commit(pauseTimer(state()));
    },
    reset() {
      stopTicker();
      commit(resetTimer(state()));
    },
    skip() {
      finish(skipPeriod(state(), now()), false);
    },
    linkTask(id, title) {
      commit(linkTimerTask(state(), id, title));
    },
    unlinkTask() {
      commit(linkTimerTask(state(), null, null));
    },
    updateSettings(patch) {
      commit(updateTimerSettings(state(), patch));
    },
    startForTask(id, title) {
      askNotificationPermission();
      stopTicker();
      commit(startTimerForTask(state(), id, title, now()));
      startTicker();
    },
    restore() {
      const current = state();
      if (current.status !== "running" || current.startedAt === null) return;
      const { state: next, finished } = tickTimer(current, now());
      keepTick(next);
      if (finished) completeOnce(next);
      else startTicker();
    },
    dispose() {
      stopTicker();
      stopWatching();
    },
  };
}
