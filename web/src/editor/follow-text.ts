// Putting a newer stored text into an editor that shows an older one.
import { EditorSelection, Transaction, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { documentLoad } from "./create-editor";

/** The one change that turns `doc` into `text`: the part between what they share at either end. */
export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

/** The change from `doc` to `text`, or null when they are the same. */
export function textChange(doc: string, text: string): TextChange | null {
  if (doc === text) return null;
  const shortest = Math.min(doc.length, text.length);
  let head = 0;
  while (head < shortest && doc.charCodeAt(head) === text.charCodeAt(head)) head++;
  let tail = 0;
  while (tail < shortest - head && doc.charCodeAt(doc.length - 1 - tail) === text.charCodeAt(text.length - 1 - tail)) tail++;
  return { from: head, to: doc.length - tail, insert: text.slice(head, text.length - tail) };
}

/**
 * True when `change` would alter text inside a non-empty selection range: the next key the user
 * presses replaces the selection, and it would then replace text they have not seen. Text put in
 * at either edge of a range stays outside it.
 */
function touchesRange(change: TextChange, from: number, to: number): boolean {
  if (from === to) return false;
  if (change.from === change.to) return change.from > from && change.from < to;
  return change.from < to && change.to > from;
}

/** True when turning `doc` into `text` changes text inside one of the selected `ranges`. */
export function changesSelectedText(doc: string, text: string, ranges: readonly { from: number; to: number }[]): boolean {
  const change = textChange(doc, text);
  return change !== null && ranges.some((r) => touchesRange(change, r.from, r.to));
}

/** True when putting `text` into the editor would change text the user has selected. */
export function followTouchesSelection(state: EditorState, text: string): boolean {
  // Most of the time nothing is selected, and a long note is not read whole.
  if (state.selection.ranges.every((r) => r.empty)) return false;
  return changesSelectedText(state.doc.toString(), text, state.selection.ranges);
}

/**
 * Replaces the editor's text with `text` by one change over the part that differs, so the
 * selection stays where it was (moved by the text inserted or removed before it). A selection
 * whose text changes becomes a caret after the new text, so that a key pressed next adds to it
 * instead of replacing it unseen. Like a document load it is no edit: the change is tagged
 * `documentLoad` and kept out of undo.
 */
export function followText(view: EditorView, text: string): void {
  const change = textChange(view.state.doc.toString(), text);
  if (!change) return;
  const changes = view.state.changes(change);
  const { ranges, mainIndex } = view.state.selection;
  const touched = ranges.map((r) => touchesRange(change, r.from, r.to));
  // A touched range becomes a caret after the text now in its place.
  const selection = touched.some(Boolean)
    ? EditorSelection.create(
        ranges.map((r, i) => (touched[i] ? EditorSelection.cursor(changes.mapPos(r.to, 1)) : r.map(changes))),
        mainIndex,
      )
    : view.state.selection.map(changes);
  view.dispatch({
    changes,
    selection,
    annotations: [documentLoad.of(true), Transaction.addToHistory.of(false)],
  });
}
