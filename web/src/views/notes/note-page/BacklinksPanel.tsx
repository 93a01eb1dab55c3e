import { For, Show } from "solid-js";
import type { Backlink } from "./note-text";

/** The side panel listing the notes that link to this one. */
export function BacklinksPanel(props: { backlinks: Backlink[]; onClose: () => void; onOpen: (noteId: string) => void }) {
  return (
    <aside class="w-64 shrink-0 overflow-y-auto border-l border-qm-border p-4 text-sm" aria-label="Backlinks">
      <div class="mb-3 flex items-center justify-between">
        <h2 class="font-semibold text-qm-fg-primary">Backlinks ({props.backlinks.length})</h2>
        <button type="button" class="text-qm-fg-muted hover:text-qm-fg-primary" aria-label="Close backlinks" onClick={() => props.onClose()}>
          ×
        </button>
      </div>
      <Show
        when={props.backlinks.length > 0}
        fallback={
          <div class="text-qm-fg-muted">
            <p>No other notes link to this one yet.</p>
            <p class="mt-2">
              Use <code class="font-mono">[[note title]]</code> to create links.
            </p>
          </div>
        }
      >
        <ul class="flex flex-col gap-1">
          <For each={props.backlinks}>
            {(link) => (
              <li>
                <button
                  type="button"
                  class="w-full truncate rounded-sm px-2 py-1 text-left text-qm-fg-secondary hover:bg-qm-accent-subtle hover:text-qm-fg-primary"
                  onClick={() => props.onOpen(link.noteId)}
                >
                  {link.noteTitle}
                </button>
              </li>
            )}
          </For>
        </ul>
      </Show>
    </aside>
  );
}
