// The Trash of the route /trash: the notes moved there from the editor, each
// restored or deleted for good, or all of them at once.
import Trash2 from "lucide-solid/icons/trash";
import { createEffect, createSignal, For, on, Show, type Component } from "solid-js";
import { confirmDestructive } from "../../host/confirm";
import type { Note } from "../../core/records";
import { useStore } from "../../core/store-context";
import { relativeTime } from "../../components/text/relative-time";
import { FailureNotice } from "../../components/FailureNotice";
import { deleteAllInOrder, DELETE_QUESTION, emptyTrashQuestion, loadTrash } from "./trash-actions";
import { actionLabel } from "../../components/text/row-labels";
import { announce } from "../../components/announce/announce";

/** How much of a note's stored text its row shows. */
const PREVIEW_CHARS = 100;

/** The Trash view. */
const Trash: Component = () => {
  const store = useStore();
  const [notes, setNotes] = createSignal<Note[]>([]);
  // The number, "Empty Trash" and the empty state wait for the whole list; rows show as found.
  const [whole, setWhole] = createSignal(false);
  const [failure, setFailure] = createSignal<string | null>(null);
  // Notes restored or deleted here while the list was still being read stay out of it.
  const gone = new Set<string>();

  const show = (list: Note[]) => {
    // Rows already drawn keep their objects, so a focused button survives the whole list's arrival.
    const drawn = new Map(notes().map((n) => [n.id, n]));
    const same = (n: Note) => {
      const d = drawn.get(n.id);
      return d && new Date(d.updatedAt).getTime() === new Date(n.updatedAt).getTime() ? d : n;
    };
    setNotes(list.filter((n) => !gone.has(n.id)).map(same));
  };
  const reload = async (firstScreen = false) => {
    try {
      show(await loadTrash(store.provider(), firstScreen ? show : undefined));
    } catch (error) {
      console.error("[quillmoor] The Trash could not be listed:", error);
      setFailure("The Trash could not be listed.");
    }
    setWhole(true);
  };
  createEffect(on(store.ready, (ready) => void (ready && reload(true))));

  // A failed change shows its message and the list as the store now holds it.
  const act = async (message: string, change: () => Promise<void>) => {
    setFailure(null);
    try {
      await change();
    } catch (error) {
      console.error(`[quillmoor] ${message}`, error);
      await reload();
      setFailure(message);
    }
  };
  let list: HTMLDivElement | undefined;
  const without = (ids: readonly string[]) => {
    const rows = [...(list?.querySelectorAll<HTMLElement>('[data-testid="trash-row"]') ?? [])];
    const focusedRow = rows.findIndex((row) => row.contains(document.activeElement));
    for (const id of ids) gone.add(id);
    setNotes((shown) => shown.filter((n) => !ids.includes(n.id)));
    // The keyboard stays in the list: on the row that took the place of the one it was in.
    if (focusedRow < 0) return;
    const left = [...(list?.querySelectorAll<HTMLElement>('[data-testid="trash-row"] button') ?? [])];
    (left[focusedRow * 2] ?? left[left.length - 2] ?? list)?.focus();
  };
  const title = (note: Note) => note.title || "Untitled";

  const restore = (note: Note) =>
    act("The note could not be restored.", async () => {
      await store.provider().updateNote(note.id, { archived: false });
      without([note.id]);
      announce(`${title(note)} restored`);
    });

  const remove = async (note: Note) => {
    if (!(await confirmDestructive(DELETE_QUESTION))) return;
    await act("The note could not be deleted.", async () => {
      await store.provider().deleteNote(note.id);
      without([note.id]);
      announce(`${title(note)} deleted for good`);
    });
  };

  const emptyTrash = async () => {
    const listed = notes();
    if (!(await confirmDestructive(emptyTrashQuestion(listed.length)))) return;
    await act("The Trash could not be emptied.", async () => {
      await deleteAllInOrder(store.provider(), listed);
      without(listed.map((n) => n.id));
      // Its button went with the notes.
      list?.focus();
      announce("Trash emptied");
    });
  };

  return (
    <div class="flex h-full min-h-0 flex-col" data-testid="trash-view">
      <header class="flex h-12 shrink-0 items-center justify-between gap-2 border-b border-qm-border px-4">
        <div class="flex items-center gap-2">
          <h1 class="text-base font-semibold">Trash</h1>
          <Show when={whole() && notes().length > 0}>
            <span class="rounded-full bg-qm-bg-tertiary px-2 py-0.5 text-[11px] text-qm-fg-secondary" data-testid="trash-count">
              {notes().length}
            </span>
          </Show>
        </div>
        <Show when={whole() && notes().length > 0}>
          <button
            type="button"
            class="rounded-md px-3 py-1 text-xs font-medium text-qm-danger hover:bg-qm-danger-card"
            onClick={() => void emptyTrash()}
          >
            Empty Trash
          </button>
        </Show>
      </header>
      <FailureNotice message={failure()} />
      <div ref={list} tabIndex={-1} class="min-h-0 flex-1 overflow-y-auto pb-clear-timer outline-none" data-testid="trash-list">
        <Show
          when={notes().length > 0 || !whole()}
          fallback={
            <div class="flex flex-col items-center gap-2 py-20 text-qm-fg-muted">
              <Trash2 size={48} class="opacity-30" />
              <p class="text-sm font-medium text-qm-fg-secondary">Trash is empty</p>
              <p class="text-xs">Deleted notes will appear here</p>
            </div>
          }
        >
          <For each={notes()}>
            {(note) => (
              <div class="group flex items-center gap-3 border-b border-qm-border-subtle px-4 py-3 hover:bg-qm-bg-secondary" data-testid="trash-row">
                <div class="min-w-0 flex-1">
                  <p class="truncate text-sm font-medium text-qm-fg-primary" data-testid="trash-title">
                    {note.title || "Untitled"}
                  </p>
                  <Show when={note.content !== ""}>
                    <p class="truncate text-xs text-qm-fg-secondary">{note.content.slice(0, PREVIEW_CHARS)}</p>
                  </Show>
                  <p class="mt-0.5 text-[11px] text-qm-fg-muted">{`Deleted ${relativeTime(note.updatedAt)}`}</p>
                </div>
                <div class="flex shrink-0 gap-1 pointer-fine:opacity-0 pointer-fine:group-hover:opacity-100 pointer-fine:group-focus-within:opacity-100">
                  <button
                    type="button"
                    class="rounded-md px-2 py-1 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary"
                    aria-label={actionLabel("Restore", note.title)}
                    onClick={() => void restore(note)}
                  >
                    Restore
                  </button>
                  <button
                    type="button"
                    class="rounded-md px-2 py-1 text-xs text-qm-danger hover:bg-qm-danger-card"
                    aria-label={actionLabel("Delete", note.title)}
                    onClick={() => void remove(note)}
                  >
                    Delete
                  </button>
                </div>
              </div>
            )}
          </For>
        </Show>
      </div>
    </div>
  );
};

export default Trash;
