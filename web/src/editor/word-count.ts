// The word count of an open editor, kept up to date from each change alone.
import type { Text } from "@codemirror/state";
import { countWords, isWhiteSpace } from "../core/text-measures";

/** The part of a document change that word counting needs. */
export interface ChangeForCount {
  changes: { iterChangedRanges(f: (fromA: number, toA: number, fromB: number, toB: number) => void): void };
  startState: { doc: Text };
  state: { doc: Text };
}

/**
 * The stretch of `doc` around `from`..`to` out to the white space on each
 * side: the words there, and no others, can change with an edit of
 * `from`..`to`. A line break is white space, so it stays on the lines it names.
 */
function wordStretch(doc: Text, from: number, to: number): [number, number] {
  const first = doc.lineAt(from);
  let start = from - first.from;
  while (start > 0 && !isWhiteSpace(first.text.charCodeAt(start - 1))) start--;
  const last = to <= first.to ? first : doc.lineAt(to);
  let end = to - last.from;
  while (end < last.text.length && !isWhiteSpace(last.text.charCodeAt(end))) end++;
  return [first.from + start, last.from + end];
}

/**
 * How much a change moved the word count, from the words it touched alone.
 * Words never span white space, so recounting the stretch out to the white
 * space around each change, before and after, is exact, and typing in a long
 * note (or a long line) does not recount all of it.
 */
export function wordCountDelta(update: ChangeForCount): number {
  const oldDoc = update.startState.doc;
  const newDoc = update.state.doc;
  const spans: [number, number, number, number][] = [];
  update.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const span = [...wordStretch(oldDoc, fromA, toA), ...wordStretch(newDoc, fromB, toB)] as [number, number, number, number];
    // Stretches that meet share their words: counted together, once.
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
