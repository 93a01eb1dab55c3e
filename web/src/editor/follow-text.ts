// Putting a newer stored text into an editor that shows an older one.
import { Transaction } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { documentLoad } from "./create-editor";

/**
 * Replaces the editor's text with `text` by one change over the part that differs, so the
 * selection stays where it was (moved by the text inserted or removed before it). Like a
 * document load it is no edit: the change is tagged `documentLoad` and kept out of undo.
 */
export function followText(view: EditorView, text: string): void {
  const doc = view.state.doc.toString();
  if (doc === text) return;
  const shortest = Math.min(doc.length, text.length);
  let head = 0;
  while (head < shortest && doc.charCodeAt(head) === text.charCodeAt(head)) head++;
  let tail = 0;
  while (tail < shortest - head && doc.charCodeAt(doc.length - 1 - tail) === text.charCodeAt(text.length - 1 - tail)) tail++;
  view.dispatch({
    changes: { from: head, to: doc.length - tail, insert: text.slice(head, text.length - tail) },
    annotations: [documentLoad.of(true), Transaction.addToHistory.of(false)],
  });
}
