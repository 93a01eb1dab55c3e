// A space the user types is stored as a space. Where white space would collapse, an engine
// may put U+00A0 into the page for a typed space to keep it visible (Firefox does so beside
// inline elements); the editor reads the page back, so without this the note would keep the
// non-breaking space. A U+00A0 typed as its own key, pasted or imported stays as it is.
import { EditorSelection, Prec, type Extension } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";

const NBSP = "\u00a0";

/**
 * The text to store for `inserted`, read back from the page after the user typed a plain space,
 * in place of `replaced`: its U+00A0 become spaces, but as many as `replaced` already held stay
 * (an engine may move one of those around the typed space).
 */
export function typedSpaceText(inserted: string, replaced: string): string {
  if (!inserted.includes(NBSP)) return inserted;
  let kept = replaced.split(NBSP).length - 1;
  return inserted.replace(/\u00a0/g, () => (kept-- > 0 ? NBSP : " "));
}

// Whether the input now being read back into the editor is a typed U+0020: the engine says
// what was typed in `beforeinput` (`data` is " " even when it then writes U+00A0).
const typedSpace = ViewPlugin.fromClass(
  class {
    pending = false;
  },
  {
    eventHandlers: {
      beforeinput(event) {
        this.pending = event.inputType === "insertText" && event.data === " ";
      },
    },
  },
);

/**
 * Whether white space is kept as typed at `pos`. Where it collapses, a space at the end of a
 * line is not drawn and the engine removes it with the next key, so there its U+00A0 is left.
 */
function keepsWhiteSpace(view: EditorView, pos: number): boolean {
  const { node } = view.domAtPos(pos);
  // The nearest element that has the property: a document without inherited computed styles
  // (the tests' one) leaves it empty below the element that sets it.
  for (let element = node instanceof Element ? node : node.parentElement; element; element = element.parentElement) {
    const whiteSpace = getComputedStyle(element).whiteSpace;
    if (whiteSpace) return PRESERVED_WHITE_SPACE.has(whiteSpace);
    if (element === view.contentDOM) break;
  }
  return false;
}

const PRESERVED_WHITE_SPACE = new Set(["pre", "pre-wrap", "break-spaces"]);

const storeTypedSpaces = EditorView.inputHandler.of((view, from, to, text) => {
  const tracker = view.plugin(typedSpace);
  if (!tracker?.pending) return false;
  tracker.pending = false;
  if (!text.includes(NBSP) || !keepsWhiteSpace(view, from)) return false;
  const plain = typedSpaceText(text, view.state.sliceDoc(from, to));
  if (plain === text) return false;
  view.dispatch({
    changes: { from, to, insert: plain },
    selection: EditorSelection.cursor(from + plain.length),
    scrollIntoView: true,
    userEvent: "input.type",
  });
  return true;
});

/** Stores typed spaces as U+0020 in every engine; runs before the other input handlers. */
export const plainTypedSpaces: Extension = [typedSpace, Prec.highest(storeTypedSpaces)];
