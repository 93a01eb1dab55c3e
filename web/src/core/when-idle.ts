// Waiting for a quiet moment of the page, for work that may follow what is drawn.

/** Longest wait for an idle moment: a busy page still gets the work done soon. */
const IDLE_TIMEOUT_MS = 500;

/**
 * The wait where the browser cannot say when it is idle (WebKit has no idle callback): long
 * enough for a view clicked as soon as the first screen shows to ask the database first, since
 * WebKit serves its reads one after another and a whole-store read started at once delays them.
 */
export const NO_IDLE_CALLBACK_WAIT_MS = 250;

/** Resolves once the page is idle (or after `NO_IDLE_CALLBACK_WAIT_MS`, where the browser cannot say). */
export function whenIdle(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(() => resolve(), { timeout: IDLE_TIMEOUT_MS });
    else setTimeout(resolve, NO_IDLE_CALLBACK_WAIT_MS);
  });
}
