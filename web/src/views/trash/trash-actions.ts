// What the Trash does with the store, apart from drawing: listing, and
// deleting every listed note one after another.
import { firstWindowRows } from "../../components/list/VirtualList";
import type { DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";
import { whenIdle } from "../../core/when-idle";

/** The question asked before one note is deleted for good. */
export const DELETE_QUESTION = "Permanently delete this note? This cannot be undone.";

/** The question asked before the Trash is emptied (" notes" also for one). */
export function emptyTrashQuestion(count: number): string {
  return `Permanently delete ${count} notes? This cannot be undone.`;
}

/** The height a Trash row is taken to have (title, preview and date), a little under the real one. */
const TRASH_ROW_ESTIMATE_PX = 64;

/** How many rows the Trash's first screen shows: those that fill the window. */
export function trashFirstRows(): number {
  return firstWindowRows(TRASH_ROW_ESTIMATE_PX);
}

/**
 * The notes in the Trash, most recently changed first. With `first`, the first screen of them is
 * handed to it before the rest are read, once the page is idle (a prefix of the answer; not
 * called when that read already gave everything).
 */
export async function loadTrash(provider: DataProvider, first?: (notes: Note[]) => void): Promise<Note[]> {
  if (first) {
    const rows = trashFirstRows();
    const newest = await provider.getArchivedNotes(rows + 1);
    // One more than a screen tells whether there is more to read.
    if (newest.length <= rows) return newest;
    first(newest.slice(0, rows));
    // Drawn first: the read of the rest waits until the page is idle.
    await whenIdle();
  }
  return provider.getArchivedNotes();
}

/**
 * Deletes `notes` strictly one after another in list order. Stops at the first
 * failure and rethrows it: the notes before it are gone, the rest stay.
 */
export async function deleteAllInOrder(provider: DataProvider, notes: readonly Note[]): Promise<void> {
  for (const note of notes) await provider.deleteNote(note.id);
}
