// Counting and matching done on note text, kept apart from the page so it can be tested alone.
import type { Note } from "../../../core/records";
import { readingMinutes } from "../../../core/text-measures";
import { extractWikiLinks } from "../../../editor/wiki-links";

/** The header's counts: "<n> words · ~<m> min". */
export function countsLabel(words: number): string {
  return `${words} words · ~${readingMinutes(words)} min`;
}

/** The status bar's backlink button text: "1 backlink", "0 backlinks". */
export function backlinkLabel(n: number): string {
  return `${n} backlink${n === 1 ? "" : "s"}`;
}

/** The first note whose title equals the title, compared without regard to case. */
export function findByTitle(notes: readonly Note[], title: string): Note | undefined {
  const wanted = title.toLowerCase();
  return notes.find((n) => n.title.toLowerCase() === wanted);
}

/** One entry of the backlinks panel. */
export interface Backlink {
  noteId: string;
  noteTitle: string;
}

/** The notes, other than `note`, whose text holds a wiki link to its title (case ignored). */
export function backlinksTo(note: Pick<Note, "id" | "title">, candidates: readonly Note[]): Backlink[] {
  if (!note.title) return [];
  const wanted = note.title.toLowerCase();
  const out: Backlink[] = [];
  for (const other of candidates) {
    if (other.id === note.id || !other.content.includes("[[")) continue;
    if (extractWikiLinks(other.content).some((t) => t.toLowerCase() === wanted)) {
      out.push({ noteId: other.id, noteTitle: other.title || "Untitled" });
    }
  }
  return out;
}

export { wordCountDelta, type ChangeForCount } from "../../../editor/word-count";
