// The computer's current day as a signal: it moves at local midnight, and
// when the page is shown again after a night asleep, hidden or suspended.
import { createSignal, onCleanup, type Accessor } from "solid-js";
import { toDateKey, type DateKey } from "../../core/ids";

/**
 * The longest wait between two looks at the clock: a timer set for midnight can
 * come late or early when the computer sleeps or its clock is set.
 */
export const DAY_CHECK_MAX_MS = 60_000;

/** Milliseconds from `now` to the next local midnight (the start of the next day, DST changes included). */
export function msToNextDay(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return Math.max(1, next.getTime() - now.getTime());
}

/**
 * The current local day, kept current while the owner lives; must be created inside a
 * component or root. `now` is read for each look at the clock.
 */
export function createCurrentDay(now: () => Date = () => new Date()): Accessor<DateKey> {
  const [day, setDay] = createSignal<DateKey>(toDateKey(now()));
  let timer: ReturnType<typeof setTimeout> | undefined;

  const look = () => {
    clearTimeout(timer);
    const at = now();
    setDay(toDateKey(at));
    // A millisecond past midnight, so that the look after the wait is on the new day.
    timer = setTimeout(look, Math.min(msToNextDay(at) + 1, DAY_CHECK_MAX_MS));
  };
  const onVisible = () => {
    if (document.visibilityState === "visible") look();
  };
  look();
  document.addEventListener("visibilitychange", onVisible);
  window.addEventListener("focus", look);
  onCleanup(() => {
    clearTimeout(timer);
    document.removeEventListener("visibilitychange", onVisible);
    window.removeEventListener("focus", look);
  });
  return day;
}
