// What the Trash does with the store, apart from drawing: listing, and
// deleting every listed note one after another.
import { FIRST_SCREEN_ROWS, FIRST_SCREEN_SCAN, type DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";
import { whenIdle } from "../../core/when-idle";

/** The question asked before one note is deleted for good. */
export const DELETE_QUESTION = "Permanently delete this note? This cannot be undone.";

/** The question asked before the Trash is emptied (" notes" also for one). */
export function emptyTrashQuestion(count: number): string {
  return `Permanently delete ${count} notes? This cannot be undone.`;
}

const inTrash = (note: Note) => note.archived === true;

/**
 * The notes in the Trash, most recently changed first. With `first`, the ones among the newest
 * notes are handed to it before the rest of the store is read, once the page is idle (a prefix
 * of the answer; not called when that read already gave everything).
 */
export async function loadTrash(provider: DataProvider, first?: (notes: Note[]) => void): Promise<Note[]> {
  if (first) {
    const newest = await provider.getNewestNotes(FIRST_SCREEN_SCAN, inTrash, FIRST_SCREEN_ROWS);
    if (newest.complete) return newest.notes;
    first(newest.notes);
    // Drawn first: the read of every note waits until the page is idle.
    await whenIdle();
  }
  const notes = await provider.getArchivedNotes();
  return notes.sort((a, b) => new Date(b.updatedAt).getTime() - new Date(a.updatedAt).getTime());
}

/**
 * Deletes `notes` strictly one after another in list order. Stops at the first
 * failure and rethrows it: the notes before it are gone, the rest stay.
 */
export async function deleteAllInOrder(provider: DataProvider, notes: readonly Note[]): Promise<void> {
  for (const note of notes) await provider.deleteNote(note.id);
}
