import type { EditorView } from "@codemirror/view";
import { For, Show, type Accessor } from "solid-js";
import { TOOLBAR_ACTIONS, runFromToolbar, toolbarTooltip } from "../../../editor/toolbar";

/** The note page's format bar, drawn from `TOOLBAR_ACTIONS`. */
export function FormatBar(props: { view: Accessor<EditorView | undefined>; inTable: Accessor<boolean>; ref?: (bar: HTMLDivElement) => void }) {
  return (
    <div class="format-bar-container">
      <div ref={(el) => props.ref?.(el)} class="format-bar" role="toolbar" aria-label="Formatting">
        <For each={TOOLBAR_ACTIONS}>
          {(entry) => {
            const disabled = () => entry.disabledInTable && props.inTable();
            return (
              <>
                <Show when={entry.group}>
                  <span class="format-bar-divider" />
                </Show>
                <button
                  type="button"
                  class="format-bar-btn"
                  classList={{ "format-bar-heading": /^h[1-6]$/.test(entry.id), "format-bar-disabled": disabled() }}
                  title={toolbarTooltip(entry)}
                  aria-label={entry.title}
                  aria-disabled={disabled()}
                  data-action={entry.id}
                  // Acting on mouse-down keeps the editor's focus and selection.
                  onMouseDown={(e) => {
                    e.preventDefault();
                    const view = props.view();
                    if (!view || disabled()) return;
                    runFromToolbar(view, entry.action);
                  }}
                >
                  {/* The icons are our own constant markup. */}
                  <Show when={entry.icon} fallback={entry.label}>
                    {(icon) => <span class="contents" innerHTML={icon()} />}
                  </Show>
                </button>
              </>
            );
          }}
        </For>
      </div>
    </div>
  );
}
