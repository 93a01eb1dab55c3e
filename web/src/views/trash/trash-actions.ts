// What the Trash does with the store, apart from drawing: listing, and
// deleting every listed note one after another.
import type { DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";

/** The question asked before one note is deleted for good. */
export const DELETE_QUESTION = "Permanently delete this note? This cannot be undone.";

/** The question asked before the Trash is emptied (" notes" also for one). */
export function emptyTrashQuestion(count: number): string {
  return `Permanently delete ${count} notes? This cannot be undone.`;
}

/** The notes in the Trash, most recently changed first. */
export async function loadTrash(provider: DataProvider): Promise<Note[]> {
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
