// The notice an editing view shows when a version of its note was kept as a conflicted copy.
import { Show, type Component } from "solid-js";

/** A conflicted copy made of the note shown; `mine` when this page's text went into it. */
export interface ShownConflict {
  copyId: string;
  copyTitle: string;
  mine: boolean;
}

/** Shows where the other version of the note went, with a link to it; nothing while `conflict` is null. */
export const ConflictNotice: Component<{ conflict: ShownConflict | null; onOpen: (copyId: string) => void; onDismiss: () => void }> = (props) => (
  <Show when={props.conflict}>
    {(c) => (
      <div role="status" data-testid="conflict-notice" class="mx-3 my-2 flex items-start gap-2 rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-qm-fg-primary">
        <p class="min-w-0 flex-1">
          {c().mine
            ? "This note was changed in another tab while you typed, on the same lines. Your version is saved as "
            : "This note was changed in another tab on the same lines. That version is saved as "}
          <button type="button" class="font-medium text-qm-accent underline" onClick={() => props.onOpen(c().copyId)}>
            {c().copyTitle}
          </button>
          .
        </p>
        <button type="button" class="text-qm-fg-muted hover:text-qm-fg-primary" aria-label="Dismiss" title="Dismiss" onClick={() => props.onDismiss()}>
          ×
        </button>
      </div>
    )}
  </Show>
);
