// Counting and matching done on note text, kept apart from the page so it can be tested alone.
import type { Text } from "@codemirror/state";
import type { Note } from "../../../core/records";
import { countWords, readingMinutes } from "../../../core/text-measures";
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

/** The part of a document change that word counting needs. */
export interface ChangeForCount {
  changes: { iterChangedRanges(f: (fromA: number, toA: number, fromB: number, toB: number) => void): void };
  startState: { doc: Text };
  state: { doc: Text };
}

/**
 * How much a change moved the word count, from the lines it touched alone.
 * Words never span a line break, so recounting the touched lines before and
 * after is exact, and typing in a long note does not recount all of it.
 */
export function wordCountDelta(update: ChangeForCount): number {
  const oldDoc = update.startState.doc;
  const newDoc = update.state.doc;
  const spans: [number, number, number, number][] = [];
  update.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const span: [number, number, number, number] = [
      oldDoc.lineAt(fromA).from,
      oldDoc.lineAt(toA).to,
      newDoc.lineAt(fromB).from,
      newDoc.lineAt(toB).to,
    ];
    const last = spans[spans.length - 1];
    if (last && (span[0] <= last[1] || span[2] <= last[3])) {
      last[1] = Math.max(last[1], span[1]);
      last[3] = Math.max(last[3], span[3]);
    } else {
      spans.push(span);
    }
  });
  let delta = 0;
  for (const [a0, a1, b0, b1] of spans) {
    delta += countWords(newDoc.sliceString(b0, b1)) - countWords(oldDoc.sliceString(a0, a1));
  }
  return delta;
}
