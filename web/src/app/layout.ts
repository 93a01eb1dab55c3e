// The narrow-window rule shared by the frame, the sidebar and the calendar, and
// the coarse-pointer rule of the controls that a mouse finds by hovering.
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

/** The media query of a touch screen: there is no hover, so nothing may show only on hover. */
export const COARSE_POINTER_QUERY = "(pointer: coarse)";

let coarsePointer: Accessor<boolean> | undefined;

/** Whether the main pointer is coarse (a finger), followed live; one listener for the whole page. */
export function isCoarsePointer(): boolean {
  if (!coarsePointer) {
    const query = typeof window.matchMedia === "function" ? window.matchMedia(COARSE_POINTER_QUERY) : undefined;
    const [coarse, setCoarse] = createSignal(query?.matches ?? false);
    query?.addEventListener("change", (e) => setCoarse(e.matches));
    coarsePointer = coarse;
  }
  return coarsePointer();
}
