import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mountEditor } from "./test-support";
import { typewriterScrolling } from "./typewriter";

let view: EditorView | undefined;
afterEach(() => {
  view?.destroy();
  view = undefined;
  vi.restoreAllMocks();
});

describe("typewriter scrolling", () => {
  // The scroller's middle is at 300; the caret box is 20 px high.
  it.each([
    [308, 0],
    [292, 0],
    [309, 9],
    [250, -50],
  ])("a caret centred at %i scrolls by %i", async (caretMiddle, scrolled) => {
    view = mountEditor("one\ntwo\nthree‸", [typewriterScrolling()]);
    const scrollBy = vi.fn();
    view.scrollDOM.scrollBy = scrollBy as typeof view.scrollDOM.scrollBy;
    vi.spyOn(view.scrollDOM, "getBoundingClientRect").mockReturnValue({ top: 100, bottom: 500 } as DOMRect);
    vi.spyOn(view, "coordsAtPos").mockReturnValue({ top: caretMiddle - 10, bottom: caretMiddle + 10, left: 0, right: 1 });
    view.dispatch({ selection: EditorSelection.cursor(2) });
    await new Promise((r) => requestAnimationFrame(() => r(null)));
    await new Promise((r) => setTimeout(r, 20));
    expect(scrollBy.mock.calls.map(([o]) => (o as ScrollToOptions).top)).toEqual(scrolled ? [scrolled] : []);
  });
});
