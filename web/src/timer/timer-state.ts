// The focus timer's state and its pure transitions. Everything here is a plain
// function of (state, now) so the model, the widget and the tests share one
// definition of what each control does.
import type { FocusCompleteDetail } from "../core/events";

/** Where the timer is in its cycle. */
export type TimerStatus = "idle" | "running" | "paused" | "completed";

/** The kind of the current (or next) period. */
export type TimerMode = "focus" | "break" | "long-break";

/** The user's timer preferences, kept inside the timer state. */
export interface TimerSettings {
  focusMinutes: number;
  breakMinutes: number;
  longBreakMinutes: number;
  longBreakInterval: number;
  autoStartBreaks: boolean;
  autoStartFocus: boolean;
}

/** The whole state of the focus timer, stored as JSON under `qm:timer`. */
export interface TimerState {
  status: TimerStatus;
  mode: TimerMode;
  /** Length of the current period in whole seconds. */
  duration: number;
  /** Whole seconds left in the current period. */
  remaining: number;
  /** While running: the instant (ms since the epoch) the period would have begun had it never paused; otherwise null. */
  startedAt: number | null;
  completedSessions: number;
  taskId: string | null;
  taskTitle: string | null;
  settings: TimerSettings;
}

/** Detail of the `qm:focus-complete` window event, sent for each completed focus period. */
export type { FocusCompleteDetail } from "../core/events";

/** Settings of a timer that was never configured. */
export const DEFAULT_TIMER_SETTINGS: Readonly<TimerSettings> = Object.freeze({
  focusMinutes: 25,
  breakMinutes: 5,
  longBreakMinutes: 15,
  longBreakInterval: 4,
  autoStartBreaks: false,
  autoStartFocus: false,
});

/** Label shown for each mode. */
export const MODE_LABELS: Record<TimerMode, string> = {
  focus: "Focus",
  break: "Break",
  "long-break": "Long Break",
};

/** Colour of each mode: focus follows the theme's accent. */
export const MODE_COLORS: Record<TimerMode, string> = {
  focus: "var(--qm-accent-primary)",
  break: "#22c55e",
  "long-break": "#8b5cf6",
};

/** The text on a button filled with the mode's colour: white reads on neither the green nor the violet. */
export const MODE_TEXT_COLORS: Record<TimerMode, string> = {
  focus: "var(--qm-on-accent)",
  break: "#000000",
  "long-break": "#000000",
};

/** The state of a fresh timer: idle, focus, at the default focus length. */
export function initialTimerState(): TimerState {
  return {
    status: "idle",
    mode: "focus",
    duration: DEFAULT_TIMER_SETTINGS.focusMinutes * 60,
    remaining: DEFAULT_TIMER_SETTINGS.focusMinutes * 60,
    startedAt: null,
    completedSessions: 0,
    taskId: null,
    taskTitle: null,
    settings: { ...DEFAULT_TIMER_SETTINGS },
  };
}

/** Configured length of a mode in seconds, from the given settings. */
export function modeLength(settings: TimerSettings, mode: TimerMode): number {
  switch (mode) {
    case "focus":
      return settings.focusMinutes * 60;
    case "break":
      return settings.breakMinutes * 60;
    case "long-break":
      return settings.longBreakMinutes * 60;
  }
}

/** Time left as minutes and seconds, each zero-padded to two digits: 25:00, 04:07, 120:00. */
export function formatDisplay(remaining: number): string {
  const total = Math.max(0, Math.floor(remaining));
  const minutes = Math.floor(total / 60);
  const seconds = total % 60;
  return `${String(minutes).padStart(2, "0")}:${String(seconds).padStart(2, "0")}`;
}

/** Fraction of the current period already spent, from 0 to 1 (0 for a period of no length). */
export function progressOf(state: TimerState): number {
  if (state.duration === 0) return 0;
  return 1 - state.remaining / state.duration;
}

/** Whole seconds spent in a running period, from the wall clock. */
function elapsedSeconds(state: TimerState, now: number): number {
  // A running state without its start is malformed; count one second so it still advances.
  if (state.startedAt === null || state.startedAt === undefined) return 1;
  return Math.floor((now - state.startedAt) / 1000);
}

/** `start`: resume a paused period where it stopped, or begin the current mode afresh. */
export function startTimer(state: TimerState, now: number): TimerState {
  if (state.status === "paused") {
    return { ...state, status: "running", startedAt: now - (state.duration - state.remaining) * 1000 };
  }
  const length = modeLength(state.settings, state.mode);
  return { ...state, status: "running", duration: length, remaining: length, startedAt: now };
}

/** `pause`: keep the time left of the last tick. */
export function pauseTimer(state: TimerState): TimerState {
  return { ...state, status: "paused", startedAt: null };
}

/** `reset`: back to an idle focus period; counts and task link cleared, settings kept. */
export function resetTimer(state: TimerState): TimerState {
  const length = state.settings.focusMinutes * 60;
  return {
    ...state,
    status: "idle",
    mode: "focus",
    duration: length,
    remaining: length,
    startedAt: null,
    completedSessions: 0,
    taskId: null,
    taskTitle: null,
  };
}

/** Result of one tick: the new state and whether the period has run out. */
export interface TickResult {
  state: TimerState;
  finished: boolean;
}

/** One tick: recompute the time left from the wall clock; a state that is not running is left alone. */
export function tickTimer(state: TimerState, now: number): TickResult {
  if (state.status !== "running") return { state, finished: false };
  const elapsed = elapsedSeconds(state, now);
  if (elapsed < 0) {
    // The system clock went back past the start: keep the time already spent rather than add to the period.
    return { state: { ...state, startedAt: now - (state.duration - state.remaining) * 1000 }, finished: false };
  }
  const left = state.duration - elapsed;
  if (left <= 0) return { state: state.remaining === 0 ? state : { ...state, remaining: 0 }, finished: true };
  return { state: state.remaining === left ? state : { ...state, remaining: left }, finished: false };
}

/** The mode that follows a focus period, given the number of focus periods completed with it. */
function breakAfter(completed: number, interval: number): TimerMode {
  return completed % interval === 0 ? "long-break" : "break";
}

/** What ending a period produces: the next state and the event to send, if any. */
export interface PeriodEnd {
  state: TimerState;
  /** Set when a focus period was completed and must be announced. */
  focusComplete: FocusCompleteDetail | null;
}

/** Moves to the period after `mode`, running it at once when its auto-start flag is on. */
function moveTo(state: TimerState, mode: TimerMode, completedSessions: number, now: number): TimerState {
  const auto = mode === "focus" ? state.settings.autoStartFocus : state.settings.autoStartBreaks;
  const length = modeLength(state.settings, mode);
  return {
    ...state,
    status: auto ? "running" : "completed",
    mode,
    duration: length,
    remaining: length,
    startedAt: auto ? now : null,
    completedSessions,
  };
}

/** A period ran out: count a focus period, announce it, and move to the next mode. */
export function completePeriod(state: TimerState, now: number): PeriodEnd {
  if (state.mode !== "focus") return { state: moveTo(state, "focus", state.completedSessions, now), focusComplete: null };
  const n = state.completedSessions + 1;
  return {
    state: moveTo(state, breakAfter(n, state.settings.longBreakInterval), n, now),
    focusComplete: { durationSeconds: state.duration, taskId: state.taskId },
  };
}

/**
 * `skip`: move on to the next period at once. A skipped focus period was not
 * worked through, so it is not counted and not announced: it leads to a short
 * break and earns no points.
 */
export function skipPeriod(state: TimerState, now: number): PeriodEnd {
  if (state.mode !== "focus") return completePeriod(state, now);
  return { state: moveTo(state, "break", state.completedSessions, now), focusComplete: null };
}

/** `updateSettings`: overlay the patch; an idle focus period takes the new focus length at once. */
export function updateTimerSettings(state: TimerState, patch: Partial<TimerSettings>): TimerState {
  const settings = { ...state.settings, ...patch };
  if (state.status === "idle" && state.mode === "focus") {
    const length = settings.focusMinutes * 60;
    return { ...state, settings, duration: length, remaining: length };
  }
  return { ...state, settings };
}

/** `startForTask`: a fresh running focus period linked to the task; whatever ran before is dropped uncounted. */
export function startTimerForTask(state: TimerState, taskId: string, taskTitle: string, now: number): TimerState {
  return { ...resetTimer(state), status: "running", startedAt: now, taskId, taskTitle };
}

/** `linkTask`: attach a task to the timer; nothing else changes. */
export function linkTimerTask(state: TimerState, taskId: string | null, taskTitle: string | null): TimerState {
  return { ...state, taskId, taskTitle };
}
