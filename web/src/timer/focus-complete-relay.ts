// Holds `qm:focus-complete` until the page can score it. The frame records a
// focus period through the activity logger, which ignores everything before
// the store is ready; a period that ran out while the page was closed ends
// during the timer's start-up, long before that, and would earn nothing.
import { createEffect, onCleanup, type Accessor } from "solid-js";
import { dispatchFocusComplete } from "./focus-timer";
import type { FocusCompleteDetail } from "./timer-state";

/**
 * Returns an announcer that sends each completed focus period at once when the
 * store is ready, and otherwise keeps it and sends it, in order, right after
 * the store becomes ready (one task later, so listeners waiting on `ready`
 * have caught up). Must be called inside a reactive owner.
 */
export function createFocusCompleteRelay(
  ready: Accessor<boolean>,
  send: (detail: FocusCompleteDetail) => void = dispatchFocusComplete,
): (detail: FocusCompleteDetail) => void {
  const held: FocusCompleteDetail[] = [];
  let open = false;
  let opening: ReturnType<typeof setTimeout> | undefined;

  createEffect(() => {
    if (!ready() || open || opening !== undefined) return;
    opening = setTimeout(() => {
      open = true;
      for (const detail of held.splice(0)) send(detail);
    }, 0);
  });
  onCleanup(() => clearTimeout(opening));

  return (detail) => {
    if (open) send(detail);
    else held.push(detail);
  };
}
