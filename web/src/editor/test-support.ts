// Helpers for the editor's tests: documents written with the selection inline.
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState, type Extension } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { createEditor } from "./create-editor";

/**
 * Reads "a⟨b⟩c" (selection from "⟨" to "⟩") or "ab‸c" (caret) into the text
 * and the selection range; the marks are characters Markdown never uses.
 */
export function parseMarked(marked: string): { text: string; from: number; to: number } {
  const caret = marked.indexOf("‸");
  if (caret >= 0) return { text: marked.replace("‸", ""), from: caret, to: caret };
  const from = marked.indexOf("⟨");
  const to = marked.indexOf("⟩") - 1;
  if (from < 0 || to < from) throw new RangeError(`No selection marked in ${JSON.stringify(marked)}`);
  return { text: marked.replace("⟨", "").replace("⟩", ""), from, to };
}

/** The view's text with its main selection marked the way `parseMarked` reads it. */
export function printMarked(view: EditorView): string {
  const text = view.state.doc.toString();
  const { from, to } = view.state.selection.main;
  if (from === to) return text.slice(0, from) + "‸" + text.slice(from);
  return text.slice(0, from) + "⟨" + text.slice(from, to) + "⟩" + text.slice(to);
}

/**
 * Parses the whole text. The parser works in time slices, and a busy machine
 * can end a slice early, so it is asked again until the tree is complete.
 */
export function parseFully(state: EditorState): void {
  for (let tries = 0; tries < 50; tries++) if (ensureSyntaxTree(state, state.doc.length, 5000)) return;
  throw new Error("the syntax tree never completed");
}

/** Mounts an editor in a fresh element with the marked text and a fully parsed syntax tree. */
export function mountEditor(marked: string, extensions: Extension[] = []): EditorView {
  const { text, from, to } = parseMarked(marked);
  const parent = document.createElement("div");
  document.body.appendChild(parent);
  const view = createEditor({ parent, content: text, extensions });
  view.dispatch({ selection: EditorSelection.range(from, to) });
  parseFully(view.state);
  return view;
}
