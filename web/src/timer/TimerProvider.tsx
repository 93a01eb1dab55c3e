// The page's one focus timer, shared by the frame and every view.
import { createContext, onCleanup, useContext, type JSX, untrack } from "solid-js";
import { useStore } from "../core/store-context";
import { createFocusTimer, type FocusTimer, type FocusTimerOptions } from "./focus-timer";
import { createFocusCompleteRelay } from "./focus-complete-relay";

const TimerContext = createContext<FocusTimer>();

/** Props of `TimerProvider`; `options` replaces the timer's storage, clock, chime or notifications (tests). */
export interface TimerProviderProps {
  children?: JSX.Element;
  options?: Omit<FocusTimerOptions, "announce">;
}

/**
 * Creates the timer when it mounts, picks a stored running period back up, and offers the timer
 * to everything below it. Must sit inside `StoreProvider`. It asks for no notification
 * permission here: the timer's starts do, inside the user's click.
 */
export function TimerProvider(props: TimerProviderProps): JSX.Element {
  const { ready } = useStore();
  const announce = createFocusCompleteRelay(ready);
  // The options are taken once: the timer lives as long as the provider.
  const timer = createFocusTimer({ ...untrack(() => props.options), announce });
  timer.restore();
  onCleanup(() => timer.dispose());
  return <TimerContext.Provider value={timer}>{props.children}</TimerContext.Provider>;
}

/** The focus timer of the enclosing `TimerProvider`. */
export function useTimerContext(): FocusTimer {
  const timer = useContext(TimerContext);
  if (!timer) throw new Error("useTimerContext must be used within TimerProvider");
  return timer;
}
