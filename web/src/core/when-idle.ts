// Waiting for a quiet moment of the page, for work that may follow what is drawn.

/** Longest wait for an idle moment: a busy page still gets the work done soon. */
const IDLE_TIMEOUT_MS = 500;

/** Resolves once the page is idle (or soon, where the browser cannot say). */
export function whenIdle(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(() => resolve(), { timeout: IDLE_TIMEOUT_MS });
    else setTimeout(resolve, 0);
  });
}
