// The visible notices of failed actions, stacked above the bottom of the frame.
import { For, type JSX } from "solid-js";
import X from "lucide-solid/icons/x";
import { dismissFailure, failureNotices } from "../core/report-failure";

/** Draws `failureNotices()`; place it once in the frame. */
export function FailureNotices(): JSX.Element {
  return (
    <div class="pointer-events-none fixed bottom-20 left-1/2 z-50 flex w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 flex-col gap-2">
      <For each={failureNotices()}>
        {(notice) => (
          <div
            role="alert"
            class="pointer-events-auto flex items-start gap-2 rounded-md border border-qm-border bg-qm-bg-secondary px-3 py-2 text-sm text-qm-fg-primary shadow-lg"
          >
            <span class="flex-1">{notice.message}</span>
            <button
              type="button"
              class="shrink-0 text-qm-fg-muted hover:text-qm-fg-primary"
              aria-label="Dismiss"
              onClick={() => dismissFailure(notice.id)}
            >
              <X size={14} />
            </button>
          </div>
        )}
      </For>
    </div>
  );
}
