// The command palette: a keyboard-driven overlay over the whole window that
// runs the fixed commands, opens recent notes and searches notes and tasks.
import { useNavigate } from "@solidjs/router";
import { createEffect, createMemo, createSignal, For, on, onCleanup, Show, type JSX } from "solid-js";
import type { SearchResult } from "../../core/records";
import { useStore } from "../../core/store-context";
import { onWindowEvent, sendEvent } from "../../core/events";
import { requestNewNote } from "../new-note-request";
import { shortcutsBlocked } from "../shortcut-gate";
import { fromEditor, matchGlobalShortcut } from "../shortcuts";
import {
  clampSelection,
  paletteCommands,
  paletteGroups,
  recentNoteItems,
  searchItems,
  visibleItems,
  type PaletteItem,
} from "./palette-items";
import { createPaletteSearch } from "./palette-search";
import { createFocusLayer } from "../../components/focus-layer/focus-layer";
import { stripMarkdown } from "../../components/text/excerpt";

/** How many recently changed notes the palette offers. */
const RECENT_LIMIT = 10;
/** The list's id, which its options' ids start with. */
const LISTBOX_ID = "command-palette-list";
const optionId = (index: number) => `${LISTBOX_ID}-option-${index}`;

/** The search box takes the focus this long after opening, once the overlay is drawn. */
const FOCUS_DELAY_MS = 10;

/** The palette, mounted once by the frame; hidden until Mod+K or `qm:quick-search`. */
export function CommandPalette(): JSX.Element {
  const store = useStore();
  const navigate = useNavigate();
  const [open, setOpen] = createSignal(false);
  const [query, setQuery] = createSignal("");
  const [selected, setSelected] = createSignal(0);
  const [recent, setRecent] = createSignal<PaletteItem[]>([]);
  const [results, setResults] = createSignal<SearchResult[]>([]);
  const [searching, setSearching] = createSignal(false);
  let input: HTMLInputElement | undefined;
  let list: HTMLDivElement | undefined;
  const [layer, setLayer] = createSignal<HTMLDivElement>();
  let focusTimer: ReturnType<typeof setTimeout> | undefined;

  const commands = paletteCommands(navigator.platform);
  const items = createMemo(() => visibleItems(query(), commands, recent(), searchItems(results())));

  const show = () => {
    if (open()) return;
    setQuery("");
    setSelected(0);
    setResults([]);
    setOpen(true);
    clearTimeout(focusTimer);
    focusTimer = setTimeout(() => input?.focus(), FOCUS_DELAY_MS);
  };
  const close = () => setOpen(false);

  onWindowEvent("qm:quick-search", show);
  createFocusLayer(() => (open() ? layer() : undefined));

  const onDocumentKey = (e: KeyboardEvent) => {
    if (shortcutsBlocked() || !(e.ctrlKey || e.metaKey) || e.key !== "k") return;
    // In the editor Mod+K is the editor's own (a link); a press the shortcut
    // handler already turned into qm:quick-search is left to that event.
    if (fromEditor(e.target) || matchGlobalShortcut(e, navigator.platform)?.event === "qm:quick-search") return;
    e.preventDefault();
    if (open()) close();
    else show();
  };
  document.addEventListener("keydown", onDocumentKey);
  onCleanup(() => {
    document.removeEventListener("keydown", onDocumentKey);
    clearTimeout(focusTimer);
  });

  createEffect(
    on([open, store.ready], async ([isOpen, ready]) => {
      if (!isOpen || !ready) return;
      try {
        // A short index read: the palette must not wait for a read of every note.
        const notes = await store.provider().getRecentNotes(RECENT_LIMIT);
        setRecent(recentNoteItems(notes));
      } catch (error) {
        // The previous list stays.
        console.warn("[quillmoor] The palette could not load the recent notes:", error);
      }
    }),
  );

  const search = createPaletteSearch({
    search: (q) => store.provider().search(q),
    onResults: setResults,
    onSearching: setSearching,
  });
  onCleanup(search.dispose);
  createEffect(on([query, store.ready], ([q, ready]) => search.update(q, ready)));

  createEffect(on(items, (shown) => setSelected((s) => clampSelection(s, shown.length))));
  // The highlighted option stays in view as the arrows move it through a list that scrolls.
  createEffect(() => {
    const id = open() && items().length > 0 ? optionId(selected()) : null;
    if (id) // A DOM without layout (the unit tests') has no scrolling to do.
    list?.querySelector(`#${id}`)?.scrollIntoView?.({ block: "nearest" });
  });

  const run = (item: PaletteItem | undefined) => {
    if (!item) return;
    close();
    const action = item.action;
    if (action.kind === "new-note") requestNewNote(navigate);
    else if (action.kind === "toggle-sidebar") sendEvent("qm:toggle-sidebar");
    else navigate(action.path);
  };

  const onInputKey = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setSelected((s) => clampSelection(s + 1, items().length));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setSelected((s) => clampSelection(s - 1, items().length));
    } else if (e.key === "Enter") {
      e.preventDefault();
      run(items()[selected()]);
    } else if (e.key === "Escape") {
      close();
    }
  };

  return (
    <Show when={open()}>
      <div
        ref={setLayer}
        class="command-palette-layer animate-fade-in fixed inset-0 bg-black/40 backdrop-blur-[2px]"
        data-testid="command-palette"
        onClick={(e) => {
          if (e.target === e.currentTarget) close();
        }}
      >
        <div
          role="dialog"
          aria-modal="true"
          aria-label="Command palette"
          class="animate-scale-in mx-auto mt-[18vh] w-[calc(100%-2rem)] max-w-[512px] overflow-hidden rounded-lg border border-qm-border bg-qm-bg-elevated shadow-lg"
        >
          <input
            ref={input}
            type="text"
            role="combobox"
            aria-label="Type a command or search notes"
            aria-autocomplete="list"
            aria-expanded={items().length > 0}
            aria-controls={LISTBOX_ID}
            aria-activedescendant={items().length > 0 ? optionId(selected()) : undefined}
            placeholder="Type a command or search notes..."
            class="w-full border-b border-qm-border-subtle bg-transparent px-4 py-3 text-[14px] text-qm-fg-primary outline-none placeholder:text-qm-fg-muted"
            value={query()}
            onInput={(e) => {
              setQuery(e.currentTarget.value);
              setSelected(0);
            }}
            onKeyDown={onInputKey}
          />
          <div ref={list} id={LISTBOX_ID} class="max-h-[320px] overflow-y-auto py-1" role="listbox" aria-label="Commands and notes">
            <Show when={items().length > 0} fallback={<p class="px-4 py-6 text-center text-sm text-qm-fg-muted">No results</p>}>
              <For each={paletteGroups(items())}>
                {(group) => (
                  <div role="group" aria-label={group.heading ? undefined : "Commands"} aria-labelledby={group.heading ? `${LISTBOX_ID}-heading-${group.first}` : undefined}>
                    <Show when={group.heading}>
                      {(heading) => (
                        <p id={`${LISTBOX_ID}-heading-${group.first}`} role="presentation" class="px-4 pt-2 pb-1 text-[11px] font-semibold text-qm-fg-muted">
                          <span aria-hidden="true">{heading().glyph} </span>
                          {heading().text}
                        </p>
                      )}
                    </Show>
                    <For each={group.items}>
                      {(item, offset) => {
                        const index = () => group.first + offset();
                        return (
                          <div
                            id={optionId(index())}
                            role="option"
                            aria-selected={selected() === index()}
                            aria-labelledby={`${optionId(index())}-label`}
                            aria-describedby={item.snippet || item.shortcut ? `${optionId(index())}-more` : undefined}
                            data-palette-item={item.id}
                            class="flex cursor-pointer items-center gap-2 px-4 py-2 text-sm"
                            classList={{
                              "bg-qm-bg-tertiary text-qm-fg-primary": selected() === index(),
                              "text-qm-fg-secondary": selected() !== index(),
                            }}
                            onMouseEnter={() => setSelected(index())}
                            onClick={() => run(item)}
                          >
                            <span class="w-5 shrink-0 text-center" aria-hidden="true">
                              {item.icon}
                            </span>
                            <span class="min-w-0 flex-1">
                              <span id={`${optionId(index())}-label`} class="block truncate" data-testid="palette-label">
                                {item.label}
                              </span>
                              <Show when={item.snippet}>
                                <span class="block truncate text-xs text-qm-fg-muted">{item.snippet}</span>
                              </Show>
                            </span>
                            <Show when={item.shortcut}>
                              <span class="shrink-0 font-mono text-xs text-qm-fg-muted">{item.shortcut}</span>
                            </Show>
                            <Show when={item.snippet || item.shortcut}>
                              <span id={`${optionId(index())}-more`} class="sr-only">
                                {[item.snippet && stripMarkdown(item.snippet), item.shortcut].filter(Boolean).join(", ")}
                              </span>
                            </Show>
                          </div>
                        );
                      }}
                    </For>
                  </div>
                )}
              </For>
            </Show>
          </div>
          <div class="flex items-center gap-3 border-t border-qm-border-subtle px-4 py-2 text-[11px] text-qm-fg-muted">
            <span>↑↓ navigate</span>
            <span>↵ select</span>
            <span>esc close</span>
            <Show when={searching()}>
              <span class="ml-auto text-qm-accent">searching...</span>
            </Show>
          </div>
        </div>
      </div>
    </Show>
  );
}
