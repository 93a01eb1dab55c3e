// A button's status that falls back to idle a while after an outcome.
import { createSignal, onCleanup, type Accessor } from "solid-js";

/** The status and its setter; `revertAfterMs` brings `idle` back later, unless another status is set first. */
export function createTimedStatus<T>(idle: T): [Accessor<T>, (next: T, revertAfterMs?: number) => void] {
  const [status, setStatus] = createSignal<T>(idle);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const set = (next: T, revertAfterMs?: number) => {
    clearTimeout(timer);
    timer = undefined;
    setStatus(() => next);
    if (revertAfterMs !== undefined) timer = setTimeout(() => setStatus(() => idle), revertAfterMs);
  };
  onCleanup(() => clearTimeout(timer));
  return [status, set];
}
