// Paging gestures: the mouse wheel over the month, swipes in the compact layout.

/** Wheel deltas smaller than this are scrolling, not paging. */
export const WHEEL_MIN_DELTA = 30;
/** At most one page per this many milliseconds of wheel events. */
export const WHEEL_PAGE_INTERVAL_MS = 400;
/** A swipe moves at least this far sideways… */
export const SWIPE_MIN_DX = 60;
/** …clearly more sideways than up or down… */
export const SWIPE_DX_OVER_DY = 1.5;
/** …within this many milliseconds. */
export const SWIPE_MAX_MS = 500;

/** The time of the last accepted wheel event; outlives view changes. */
export interface WheelGate {
  lastAccepted: number | null;
}

/** +1 or −1 when a wheel event pages (and is taken), 0 when it scrolls as usual. */
export function wheelStep(gate: WheelGate, deltaY: number, now: number): -1 | 0 | 1 {
  if (Math.abs(deltaY) < WHEEL_MIN_DELTA) return 0;
  if (gate.lastAccepted !== null && now - gate.lastAccepted < WHEEL_PAGE_INTERVAL_MS) return 0;
  gate.lastAccepted = now;
  return deltaY > 0 ? 1 : -1;
}

/** A touch's start or end: where and when. */
export interface TouchPoint {
  x: number;
  y: number;
  t: number;
}

/** +1 (forward: a swipe to the left), −1 (back) or 0 (no swipe). */
export function swipeDirection(start: TouchPoint, end: TouchPoint): -1 | 0 | 1 {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const dt = end.t - start.t;
  if (Math.abs(dx) > SWIPE_MIN_DX && Math.abs(dx) > SWIPE_DX_OVER_DY * Math.abs(dy) && dt < SWIPE_MAX_MS) {
    return dx < 0 ? 1 : -1;
  }
  return 0;
}
