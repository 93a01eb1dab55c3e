// The pick button's count of files read during a run.

/**
 * How often the count may change: a few times a second looks live, and a vault of ten thousand
 * files redraws the button a few dozen times instead of once per file read.
 */
export const PROGRESS_EVERY_MS = 100;

/**
 * `report` at most once per `everyMs`: a call that comes sooner is held and reported when the
 * time is up (the latest count only), and the last count (`done` equal to `total`) goes through
 * at once, dropping anything held.
 */
export function throttleProgress(report: (done: number, total: number) => void, everyMs = PROGRESS_EVERY_MS): (done: number, total: number) => void {
  let last = -Infinity;
  let held: [number, number] | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const send = (done: number, total: number) => {
    last = performance.now();
    report(done, total);
  };
  return (done, total) => {
    if (done === total) {
      clearTimeout(timer);
      timer = undefined;
      held = null;
      send(done, total);
      return;
    }
    const wait = last + everyMs - performance.now();
    if (wait <= 0 && timer === undefined) return send(done, total);
    held = [done, total];
    timer ??= setTimeout(() => {
      timer = undefined;
      if (held) send(...held);
      held = null;
    }, Math.max(0, wait));
  };
}
