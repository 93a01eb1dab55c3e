// The notice an editor shows while its text cannot be written.
import { Show, type Component } from "solid-js";

/** The notice's text for a refused save; a full storage is named as such. */
export function saveErrorMessage(error: unknown): string {
  const full = error instanceof DOMException && error.name === "QuotaExceededError";
  const why = full ? "storage is full" : error instanceof Error ? error.message : String(error);
  return `Your changes could not be saved (${why}). The text stays on this device and is saved as soon as there is room.`;
}

/** Shows `error` as an alert above the editor; nothing while it is null. */
export const SaveError: Component<{ error: unknown }> = (props) => (
  <Show when={props.error !== null && props.error !== undefined}>
    <p role="alert" data-testid="save-error" class="mx-3 my-2 rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-qm-fg-primary">
      {saveErrorMessage(props.error)}
    </p>
  </Show>
);
