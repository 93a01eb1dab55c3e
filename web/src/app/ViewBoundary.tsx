// Keeps the content area from going blank when a view cannot be shown: its
// module could not be fetched (offline before the worker has stored it, or gone
// from the server with a new build) or it failed while starting. The frame
// around it keeps working.
import { useLocation } from "@solidjs/router";
import { createEffect, createSignal, ErrorBoundary, on, onMount, Show, Suspense, type JSX } from "solid-js";
import { reportFailure } from "../core/report-failure";
import { saveUnsavedWork } from "../host/close-guard";
import { servesAnotherBuild } from "./build-check";

/** Whether `error` is the browser's answer to a module that could not be fetched. */
export function isModuleLoadError(error: unknown): boolean {
  // Chromium: "Failed to fetch dynamically imported module", WebKit: "Importing a module script failed.".
  return error instanceof TypeError && /module|import/i.test(error.message);
}

/** Saves what is unsaved, then loads the page again, with the server's build. */
async function reloadWithNewVersion(): Promise<void> {
  await saveUnsavedWork();
  window.location.reload();
}

/** In place of a view whose module is gone from the server: the page's build was replaced. */
function NewVersionReady(): JSX.Element {
  return (
    <div role="alert" class="flex h-full flex-col items-center justify-center gap-3 p-8 text-center" data-testid="new-version">
      <p class="text-[15px] font-medium text-qm-fg-primary">A new version of quillmoor is ready</p>
      <p class="max-w-sm text-sm text-qm-fg-secondary">
        This view belongs to the version this page was opened with, which the server no longer has. Reload to open it; what you have typed is saved first.
      </p>
      <button
        type="button"
        class="min-h-10 rounded-md bg-qm-accent px-4 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover"
        onClick={() => void reloadWithNewVersion()}
      >
        Reload
      </button>
    </div>
  );
}

function ViewFailed(props: { error: unknown; retry: () => void }): JSX.Element {
  const location = useLocation();
  // Whether the server replaced this page's build; asked only when a module could not be
  // fetched, and nothing is said until it has answered.
  const [replaced, setReplaced] = createSignal<boolean | undefined>();
  onMount(() => {
    reportFailure("Opening the view", props.error, { notice: false });
    if (isModuleLoadError(props.error)) void servesAnotherBuild().then((another) => setReplaced(another === true));
    else setReplaced(false);
  });
  // Another route gets a fresh try of its own.
  createEffect(on(() => location.pathname, () => props.retry(), { defer: true }));
  return (
    <Show when={replaced() !== undefined}>
      <Show when={!replaced()} fallback={<NewVersionReady />}>
        <ViewFailedNotice error={props.error} retry={props.retry} />
      </Show>
    </Show>
  );
}

function ViewFailedNotice(props: { error: unknown; retry: () => void }): JSX.Element {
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
