// The line a view shows when the user's own action on the store failed.
import { Show, type JSX } from "solid-js";

/** Shows `message` as an alert while it is set; nothing otherwise. */
export function FailureNotice(props: { message: string | null }): JSX.Element {
  return (
    <Show when={props.message}>
      {(message) => (
        <p role="alert" class="shrink-0 border-b border-qm-border-subtle bg-qm-danger-card px-4 py-2 text-sm text-qm-danger">
          {message()}
        </p>
      )}
    </Show>
  );
}
