// Delete and Backspace treat a drawn image as one piece: they remove the
// selected image's whole line, and next to an image they select it instead
// of merging text into its address.
import { Prec, type EditorState, type Line } from "@codemirror/state";
import { EditorView, keymap, type Command } from "@codemirror/view";
import { deselectImage, selectedImageIn, selectImageOnLine } from "./image-selection";
import { IMAGE_LINE_RE } from "./image-text";

function isImageLine(line: Line): boolean {
  return line.text.startsWith("![") && IMAGE_LINE_RE.test(line.text);
}

/** The image line a character deleted from the caret would touch, if any. */
function imageLineTouched(state: EditorState, forward: boolean): Line | null {
  const { ranges, main } = state.selection;
  if (ranges.length > 1 || !main.empty) return null;
  const doc = state.doc;
  const line = doc.lineAt(main.head);
  if (isImageLine(line)) return line;
  if (forward && main.head === line.to && line.number < doc.lines) {
    const next = doc.line(line.number + 1);
    return isImageLine(next) ? next : null;
  }
  if (!forward && main.head === line.from && line.number > 1) {
    const prev = doc.line(line.number - 1);
    return isImageLine(prev) ? prev : null;
  }
  return null;
}

/** Removes the image line with one of its line breaks, in one undo step; the caret takes its place. */
export function removeImageLine(view: EditorView, line: Line): void {
  const doc = view.state.doc;
  const [from, to] = line.number < doc.lines ? [line.from, line.to + 1] : [Math.max(0, line.from - 1), line.to];
  view.dispatch({ changes: { from, to }, selection: { anchor: from }, userEvent: "delete.image", scrollIntoView: true });
}

function deleteImage(forward: boolean): Command {
  return (view) => {
    const chosen = selectedImageIn(view);
    if (chosen) {
      const line = view.state.doc.lineAt(view.posAtDOM(chosen.wrap));
      deselectImage();
      if (isImageLine(line)) {
        removeImageLine(view, line);
        return true;
      }
    }
    const touched = imageLineTouched(view.state, forward);
    if (!touched) return false;
    // Even when the picture is not drawn, the key must not merge text into the address.
    selectImageOnLine(view, touched.from, touched.to);
    return true;
  };
}

/** Typing or moving the caret leaves the selected image. */
const leaveSelectedImage = EditorView.updateListener.of((u) => {
  if (!selectedImageIn(u.view)) return;
  if (u.transactions.some((tr) => (tr.docChanged && !tr.isUserEvent("delete.image")) || tr.isUserEvent("select"))) deselectImage();
});

/** The image keys, ahead of the editor's own deletion keys. */
export const imageKeys = [
  Prec.high(
    keymap.of([
      { key: "Backspace", run: deleteImage(false) },
      { key: "Delete", run: deleteImage(true) },
      { key: "Mod-Backspace", run: deleteImage(false) },
      { key: "Mod-Delete", run: deleteImage(true) },
    ]),
  ),
  leaveSelectedImage,
];
