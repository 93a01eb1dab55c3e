// The notes list of the route /notes: search, folder and tag filters, sort
// orders with pinned notes first, and new notes from the template dialog.
import { createEffect, createSignal, For, on, onCleanup, onMount, Show, type Component } from "solid-js";
import { useNavigate } from "@solidjs/router";
import FileText from "lucide-solid/icons/file-text";
import PanelLeft from "lucide-solid/icons/panel-left";
import ArrowUpDown from "lucide-solid/icons/arrow-up-down";
import { useStore } from "../../core/store-context";
import { useActivityLogger } from "../../core/activity-logger";
import type { Note } from "../../core/records";
import { usePageState } from "../../app/page-state";
import { onWindowEvent } from "../../core/events";
import { createNarrowWindow } from "../../app/layout";
import { takeNewNoteRequest } from "../../app/new-note-request";
import { NewFromTemplateModal } from "../../components/new-from-template/NewFromTemplateModal";
import { applyTemplateChoice } from "../../components/new-from-template/apply-template-choice";
import type { TemplateChoice } from "../../components/new-from-template/template-choice";
import { TagBar } from "../../components/tags/TagBar";
import { FolderTree } from "./FolderTree";
import { NoteRow } from "./NoteRow";
import { buildNoteFilter, createLatestGate, pinnedFirst, SORT_CHOICES, sortLabel, toggleTag, type SortChoice } from "./notes-query";

/** The notes list view. */
const Notes: Component = () => {
  const store = useStore();
  const logger = useActivityLogger();
  const navigate = useNavigate();
  const [page, { setNotes }] = usePageState();
  const state = page.notes;
  const narrow = createNarrowWindow();

  const [notes, setNoteList] = createSignal<Note[]>([]);
  const [loaded, setLoaded] = createSignal(false);
  const [sortOpen, setSortOpen] = createSignal(false);
  const [dialogOpen, setDialogOpen] = createSignal(false);

  // Every keystroke starts a load; only the newest one's answer is shown.
  const gate = createLatestGate();
  const load = async () => {
    if (!store.ready()) return;
    const ticket = gate.begin();
    const filter = buildNoteFilter(state);
    try {
      const list = await store.provider().getNotes(filter);
      if (!gate.isCurrent(ticket)) return;
      setNoteList(pinnedFirst(list));
      setLoaded(true);
    } catch {
      // The list stays as it was; the next load shows the stored state.
    }
  };
  createEffect(
    on(
      () => [store.ready(), state.search, state.selectedFolder, state.selectedTags, state.sortBy, state.sortOrder] as const,
      () => void load(),
    ),
  );

  const togglePin = async (note: Note) => {
    try {
      await store.provider().updateNote(note.id, { pinned: !note.pinned });
    } catch {
      // Shown as it was stored on the load below.
    }
    await load();
  };

  const choose = async (choice: TemplateChoice) => {
    setDialogOpen(false);
    try {
      const made = await applyTemplateChoice(store.provider(), choice, {
        folderId: state.selectedFolder,
        tagIds: state.selectedTags,
      });
      if (made.isNewNote) logger.logNote(made.noteId);
      navigate(`/notes/${made.noteId}`);
    } catch (error) {
      console.warn("Creating the note failed:", error);
    }
  };

  // A new note asked for elsewhere (Mod+N, the palette) before this list was mounted opens the dialog now.
  onWindowEvent("qm:new-note", () => {
    takeNewNoteRequest();
    setDialogOpen(true);
  });
  onMount(() => {
    if (takeNewNoteRequest()) setDialogOpen(true);
  });

  const closeSortOnOutsideClick = (e: MouseEvent) => {
    const target = e.target as Element | null;
    if (!target?.closest?.("[data-sort-dropdown]")) setSortOpen(false);
  };
  onMount(() => document.addEventListener("click", closeSortOnOutsideClick));
  onCleanup(() => document.removeEventListener("click", closeSortOnOutsideClick));

  const pickSort = (c: SortChoice) => {
    setNotes({ sortBy: c.sortBy, sortOrder: c.sortOrder });
    setSortOpen(false);
  };
  const filtered = () => state.selectedFolder !== null || state.selectedTags.length > 0;
  const currentSort = () => `${state.sortBy}-${state.sortOrder}`;

  return (
    <div class="flex h-full min-h-0" data-testid="notes-view">
      <Show when={state.showOrganize && !narrow()}>
        <aside class="flex w-52 shrink-0 flex-col gap-4 overflow-y-auto border-r border-qm-border bg-qm-bg-secondary py-3" data-testid="organize-panel">
          <section>
            <h2 class="mb-1 px-3 text-[11px] font-semibold tracking-wide text-qm-fg-muted uppercase">Folders</h2>
            <FolderTree selectedFolderId={() => state.selectedFolder} onSelect={(id) => setNotes({ selectedFolder: id })} />
          </section>
          <section class="px-3">
            <h2 class="mb-2 text-[11px] font-semibold tracking-wide text-qm-fg-muted uppercase">Tags</h2>
            <TagBar
              selectedTagIds={() => state.selectedTags}
              onToggle={(id) => setNotes({ selectedTags: toggleTag(state.selectedTags, id) })}
            />
          </section>
        </aside>
      </Show>

      <div class="flex min-w-0 flex-1 flex-col">
        <header class="flex h-12 shrink-0 items-center justify-between gap-2 border-b border-qm-border px-4">
          <div class="flex items-center gap-2">
            <button
              type="button"
              title="Toggle folders & tags"
              class="rounded-md p-1 text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
              onClick={() => setNotes({ showOrganize: !state.showOrganize })}
            >
              <PanelLeft size={16} />
            </button>
            <h1 class="text-base font-semibold">Notes</h1>
            <Show when={filtered()}>
              <button
                type="button"
                class="text-xs text-qm-accent hover:underline"
                onClick={() => setNotes({ selectedFolder: null, selectedTags: [] })}
              >
                Clear filters
              </button>
            </Show>
          </div>
          <div class="flex items-center gap-2">
            <div class="relative" data-sort-dropdown>
              <button
                type="button"
                aria-haspopup="menu"
                aria-expanded={sortOpen()}
                data-testid="sort-button"
                class="flex items-center gap-1 rounded-md px-2 py-1 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary"
                onClick={() => setSortOpen(!sortOpen())}
              >
                <ArrowUpDown size={12} />
                {sortLabel(state.sortBy, state.sortOrder)}
              </button>
              <Show when={sortOpen()}>
                <div role="menu" class="absolute right-0 z-20 mt-1 w-36 rounded-md border border-qm-border bg-qm-bg-elevated py-1 shadow-md">
                  <For each={SORT_CHOICES}>
                    {(c) => (
                      <button
                        type="button"
                        role="menuitemradio"
                        aria-checked={currentSort() === c.value}
                        class="block w-full px-3 py-1 text-left text-xs"
                        classList={{
                          "bg-qm-accent-subtle text-qm-accent": currentSort() === c.value,
                          "text-qm-fg-secondary hover:bg-qm-bg-tertiary": currentSort() !== c.value,
                        }}
                        onClick={() => pickSort(c)}
                      >
                        {c.label}
                      </button>
                    )}
                  </For>
                </div>
              </Show>
            </div>
            <button
              type="button"
              class="rounded-md bg-qm-accent px-3 py-1 text-xs font-medium text-white hover:bg-qm-accent-hover"
              onClick={() => setDialogOpen(true)}
            >
              + New Note
            </button>
          </div>
        </header>

        <div class="shrink-0 border-b border-qm-border-subtle px-4 py-2">
          <input
            type="search"
            placeholder="Search notes..."
            class="w-full rounded-md border border-qm-border bg-qm-bg-primary px-3 py-1.5 text-sm outline-none placeholder:text-qm-fg-muted focus:border-qm-accent"
            value={state.search}
            onInput={(e) => setNotes({ search: e.currentTarget.value })}
          />
        </div>

        <div class="min-h-0 flex-1 overflow-y-auto" data-testid="note-list">
          <Show when={loaded()}>
            <Show
              when={notes().length > 0}
              fallback={
                <div class="flex flex-col items-center gap-2 py-16 text-qm-fg-muted">
                  <FileText size={32} />
                  <p class="text-sm">{state.search !== "" ? "No notes match your search" : "No notes yet"}</p>
                  <Show when={state.search === ""}>
                    <button type="button" class="text-sm text-qm-accent hover:underline" onClick={() => setDialogOpen(true)}>
                      Create your first note
                    </button>
                  </Show>
                </div>
              }
            >
              <For each={notes()}>
                {(note) => <NoteRow note={note} onOpen={(id) => navigate(`/notes/${id}`)} onTogglePin={togglePin} />}
              </For>
            </Show>
          </Show>
        </div>
      </div>

      <NewFromTemplateModal open={dialogOpen()} onClose={() => setDialogOpen(false)} onSelect={(c) => void choose(c)} />
    </div>
  );
};

export default Notes;
