// The word count of an open editor, kept up to date from each change alone.
import type { Text } from "@codemirror/state";
import { countWords } from "../core/text-measures";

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
