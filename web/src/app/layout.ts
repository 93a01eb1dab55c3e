// The narrow-window rule shared by the frame, the sidebar and the calendar.
import { createSignal, onCleanup, type Accessor } from "solid-js";

/** Window width in pixels below which the layout is narrow (767 and less). */
export const NARROW_WIDTH = 768;

/** Whether a window of this inner width is narrow. */
export function isNarrowWidth(innerWidth: number): boolean {
  return innerWidth < NARROW_WIDTH;
}

/**
 * The narrow flag of the calling component: measured now and again on every
 * window resize while the component is mounted.
 */
export function createNarrowWindow(): Accessor<boolean> {
  const [narrow, setNarrow] = createSignal(isNarrowWidth(window.innerWidth));
  const onResize = () => setNarrow(isNarrowWidth(window.innerWidth));
  window.addEventListener("resize", onResize);
  onCleanup(() => window.removeEventListener("resize", onResize));
  return narrow;
}
