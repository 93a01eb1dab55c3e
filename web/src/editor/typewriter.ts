import { Compartment } from "@codemirror/state";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

/** Caret moves this small (in pixels) do not scroll, so the text does not jitter. */
const SCROLL_THRESHOLD_PX = 8;

/** The slot a page fills with `typewriterScrolling()` or empties, without recreating the editor. */
export const typewriterCompartment = new Compartment();

const USER_EVENTS = ["input", "delete", "select", "move"];

class TypewriterScroller {
  constructor(private readonly view: EditorView) {}

  update(u: ViewUpdate) {
    const byUser = u.docChanged && u.transactions.some((tr) => USER_EVENTS.some((e) => tr.isUserEvent(e)));
    if (!u.selectionSet && !byUser) return;
    this.scrollToCenter();
  }

  /**
   * Scrolls so that the caret line sits in the middle of the scroller. The
   * boxes are read in the editor's measure phase, after the update is drawn;
   * read anywhere else, they would force a layout of their own. Asked again
   * before that phase, it still measures once.
   */
  scrollToCenter() {
    this.view.requestMeasure({
      key: this,
      read: (view) => {
        const caret = view.coordsAtPos(view.state.selection.main.head);
        if (!caret) return 0;
        const box = view.scrollDOM.getBoundingClientRect();
        return (caret.top + caret.bottom) / 2 - (box.top + box.bottom) / 2;
      },
      write: (delta, view) => {
        if (Math.abs(delta) > SCROLL_THRESHOLD_PX) view.scrollDOM.scrollBy({ top: delta, behavior: "smooth" });
      },
    });
  }
}

/** Keeps the caret line in the middle of the editor while the user writes. */
export function typewriterScrolling() {
  return [
    ViewPlugin.fromClass(TypewriterScroller),
    // A class rather than a theme rule: the style sheet's own scroller padding is more specific than any theme.
    EditorView.editorAttributes.of({ class: "cm-typewriter" }),
  ];
}
