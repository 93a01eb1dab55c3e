// Keeps the content area from going blank when a view cannot be shown: its
// module could not be fetched (offline before the worker has stored it) or it
// failed while starting. The frame around it keeps working.
import { useLocation } from "@solidjs/router";
import { createEffect, ErrorBoundary, on, onMount, Suspense, type JSX } from "solid-js";
import { reportFailure } from "../core/report-failure";

/** Whether `error` is the browser's answer to a module that could not be fetched. */
export function isModuleLoadError(error: unknown): boolean {
  // Chromium: "Failed to fetch dynamically imported module", WebKit: "Importing a module script failed.".
  return error instanceof TypeError && /module|import/i.test(error.message);
}

function ViewFailed(props: { error: unknown; retry: () => void }): JSX.Element {
  const location = useLocation();
  onMount(() => reportFailure("Opening the view", props.error, { notice: false }));
  // Another route gets a fresh try of its own.
  createEffect(on(() => location.pathname, () => props.retry(), { defer: true }));
  return (
    <div role="alert" class="flex h-full flex-col items-center justify-center gap-3 p-8 text-center" data-testid="view-failed">
      <p class="text-[15px] font-medium text-qm-fg-primary">This view could not be loaded.</p>
      <p class="max-w-sm text-sm text-qm-fg-secondary">
        {isModuleLoadError(props.error)
          ? "Its files could not be fetched. Check the connection and try again."
          : "Something went wrong while opening it."}
      </p>
      <button
        type="button"
        class="min-h-10 rounded-md bg-qm-accent px-4 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover"
        onClick={() => props.retry()}
      >
        Try again
      </button>
    </div>
  );
}

/** The matched view, or what went wrong with a "Try again" button in its place. */
export function ViewBoundary(props: { children?: JSX.Element }): JSX.Element {
  return (
    <ErrorBoundary fallback={(error: unknown, reset) => <ViewFailed error={error} retry={reset} />}>
      <Suspense>{props.children}</Suspense>
    </ErrorBoundary>
  );
}
