// The notices an editor shows while its text cannot be written, or has no local copy.
import { Show, type Component } from "solid-js";
import { DatabaseUnavailableError } from "../../core/idb-connection";

/**
 * The notice's text for a refused save, in the user's words: a full storage and a database this
 * page can no longer use (another tab upgraded it) are named; the cause of anything else is in
 * the log. `copyKept` says whether the text has a copy on this device that the next open puts back.
 */
export function saveErrorMessage(error: unknown, copyKept = true): string {
  const full = error instanceof DOMException && error.name === "QuotaExceededError";
  const why = full
    ? "Your changes could not be saved: this device's storage is full."
    : error instanceof DatabaseUnavailableError
      ? `Your changes could not be saved. ${error.message}`
      : "Your changes could not be saved: the browser's database refused them.";
  const kept = copyKept
    ? full
      ? "The text stays on this device and is saved as soon as there is room."
      : "The text stays on this device and is saved when the note opens again."
    : "The browser has no room for a copy either: keep this page open until saving works again.";
  return `${why} ${kept}`;
}

/** What the page says while local storage refuses the copy of unsaved text but saves still go through. */
export const COPY_REFUSED_MESSAGE =
  "The browser has no room left for its spare copy of this note's unsaved text. The note is still saved as you type, at least every 2 seconds, so nothing is lost while saving works.";

/** Shows `error` as an alert above the editor; nothing while it is null. */
export const SaveError: Component<{ error: unknown; copyKept?: boolean }> = (props) => (
  <Show when={props.error !== null && props.error !== undefined}>
    <p role="alert" data-testid="save-error" class="mx-3 my-2 rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-qm-fg-primary">
      {saveErrorMessage(props.error, props.copyKept ?? true)}
    </p>
  </Show>
);

/** Says that unsaved text has no local copy, while `refused`. */
export const CopyRefusedNotice: Component<{ refused: boolean }> = (props) => (
  <Show when={props.refused}>
    <p role="status" data-testid="copy-refused" class="mx-3 my-2 rounded-md border border-qm-border bg-qm-bg-secondary px-3 py-2 text-sm text-qm-fg-secondary">
      {COPY_REFUSED_MESSAGE}
    </p>
  </Show>
);
