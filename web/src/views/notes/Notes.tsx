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
import { createFocusLayer } from "../../components/focus-layer/focus-layer";
import { FolderTree } from "./FolderTree";
import { NoteRow } from "./NoteRow";
import { reportFailure } from "../../core/report-failure";
import { whenIdle } from "../../core/when-idle";
import { VirtualList } from "../../components/list/VirtualList";
import { buildNoteFilter, createLatestGate, isNewestFirstList, pinnedFirst, pinnedThenRecent, SORT_CHOICES, sortLabel, toggleTag, type SortChoice } from "./notes-query";

/** Notes read for the first screen before the whole list: more than a tall window shows. */
const FIRST_SCREEN_NOTES = 50;

/** A row's height before it is drawn: title, two lines of excerpt and the word count. */
const NOTE_ROW_ESTIMATE_PX = 92;

/** The notes list view. */
const Notes: Component = () => {
  const store = useStore();
  const logger = useActivityLogger();
  const navigate = useNavigate();
  const [page, { setNotes }] = usePageState();
  const state = page.notes;
  const narrow = createNarrowWindow();
  // In a narrow window the panel is a drawer over the list, closed on each visit.
  const [organizeOverlay, setOrganizeOverlay] = createSignal(false);
  const [organizePanel, setOrganizePanel] = createSignal<HTMLElement>();
  const [organizeBackdrop, setOrganizeBackdrop] = createSignal<HTMLDivElement>();
  const showPanel = () => (narrow() ? organizeOverlay() : state.showOrganize);
  // Over a narrow window the folder and tag panel holds the keyboard until it closes.
  createFocusLayer(() => (narrow() && organizeOverlay() ? organizePanel() : undefined), () => [organizeBackdrop()]);
  const toggleOrganize = () => (narrow() ? setOrganizeOverlay(!organizeOverlay()) : setNotes({ showOrganize: !state.showOrganize }));
  createEffect(on(narrow, () => setOrganizeOverlay(false), { defer: true }));

  const [notes, setNoteList] = createSignal<Note[]>([]);
  const [loaded, setLoaded] = createSignal(false);
  const [sortOpen, setSortOpen] = createSignal(false);
  const [dialogOpen, setDialogOpen] = createSignal(false);

  // Every keystroke starts a load; only the newest one's answer is shown.
  const gate = createLatestGate();
  // A read of every note still under way when the view is left is given up, not left to run.
  const leaving = new AbortController();
  onCleanup(() => leaving.abort());
  const load = async () => {
    if (!store.ready()) return;
    const ticket = gate.begin();
    const filter = buildNoteFilter(state);
    try {
      const provider = store.provider();
      if (!loaded() && isNewestFirstList(state)) {
        // The first screen from two short index reads (the newest notes and the pinned
        // group); the whole list (a read of every note) follows once the page has drawn it.
        const [recent, pinned] = await Promise.all([provider.getRecentNotes(FIRST_SCREEN_NOTES), provider.getPinnedNotes()]);
        if (!gate.isCurrent(ticket)) return;
        setNoteList(pinnedThenRecent(pinned, recent));
        setLoaded(true);
        await whenIdle();
        if (!gate.isCurrent(ticket)) return;
      }
      const list = await provider.getNotes(filter, { signal: leaving.signal });
      if (!gate.isCurrent(ticket)) return;
      setNoteList(pinnedFirst(list));
      setLoaded(true);
    } catch (error) {
      if (leaving.signal.aborted) return;
      // The list stays as it was; the next load shows the stored state.
      reportFailure("Loading the notes", error, { notice: false });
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
    } catch (error) {
      // Shown as it was stored on the load below.
      reportFailure(note.pinned ? "Unpinning the note" : "Pinning the note", error);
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
      navigate(`/notes/${made.noteId}`, made.isNewNote ? { state: { selectTitle: true } } : undefined);
    } catch (error) {
      reportFailure("Creating the note", error);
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
      <Show when={narrow() && organizeOverlay()}>
        <div ref={setOrganizeBackdrop} class="fixed inset-0 z-40 bg-black/30" data-testid="organize-backdrop" onClick={() => setOrganizeOverlay(false)} />
      </Show>
      <Show when={showPanel()}>
        <aside
          ref={setOrganizePanel}
          class="flex w-52 shrink-0 flex-col gap-4 overflow-y-auto border-r border-qm-border bg-qm-bg-secondary py-3"
          classList={{ "fixed inset-y-0 left-0 z-50 shadow-2xl": narrow() }}
          data-testid="organize-panel"
        >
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
              aria-expanded={showPanel()}
              class="rounded-md p-1 text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
              onClick={toggleOrganize}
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
              class="rounded-md bg-qm-accent px-3 py-1 text-xs font-medium text-qm-on-accent hover:bg-qm-accent-hover"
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

        <Show when={loaded()} fallback={<div class="min-h-0 flex-1" data-testid="note-list" />}>
          <Show
            when={notes().length > 0}
            fallback={
              <div class="min-h-0 flex-1 overflow-y-auto" data-testid="note-list">
                <div class="flex flex-col items-center gap-2 py-16 text-qm-fg-muted">
                  <FileText size={32} />
                  <p class="text-sm">{state.search !== "" ? "No notes match your search" : "No notes yet"}</p>
                  <Show when={state.search === ""}>
                    <button type="button" class="text-sm text-qm-accent hover:underline" onClick={() => setDialogOpen(true)}>
                      Create your first note
                    </button>
                  </Show>
                </div>
              </div>
            }
          >
            <VirtualList class="min-h-0 flex-1 overflow-y-auto pb-clear-timer" data-testid="note-list" items={notes()} key={(n) => n.id} estimate={NOTE_ROW_ESTIMATE_PX}>
              {(note) => <NoteRow note={note} onOpen={(id) => navigate(`/notes/${id}`)} onTogglePin={(n) => void togglePin(n)} />}
            </VirtualList>
          </Show>
        </Show>
      </div>

      <NewFromTemplateModal open={dialogOpen()} onClose={() => setDialogOpen(false)} onSelect={(c) => void choose(c)} />
    </div>
  );
};

export default Notes;
