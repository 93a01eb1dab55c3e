import { afterEach, describe, expect, it } from "vitest";
import type { EditorView } from "@codemirror/view";
import { undoDepth } from "@codemirror/commands";
import { followText, followTouchesSelection } from "./follow-text";
import { mountEditor, printMarked } from "./test-support";

let views: EditorView[] = [];
afterEach(() => {
  for (const v of views) v.destroy();
  views = [];
});

describe("followText", () => {
  // Marked text: the view before, the stored text put in, and the view after. A selection the
  // stored text changes becomes a caret: a key pressed next must not replace text unseen.
  it.each<[string, string, string, string, boolean]>([
    ["another page rewrote the selected line", "one\n⟨two⟩\nthree", "one\nAlpha sentence.\nthree", "one\nAlpha sentence.‸\nthree", true],
    ["another page typed inside the selection", "one\n⟨two⟩\nthree", "one\ntw-o\nthree", "one\ntw-o‸\nthree", true],
    ["another page typed after the selected word", "one\n⟨two⟩\nthree", "one\ntwo alpha\nthree", "one\n⟨two⟩ alpha\nthree", false],
    ["another page typed before the selected word", "one\n⟨two⟩\nthree", "one\nalpha two\nthree", "one\nalpha ⟨two⟩\nthree", false],
    ["another page changed a line below", "one\n⟨two⟩\nthree", "one\ntwo\nthree beta", "one\n⟨two⟩\nthree beta", false],
    ["another page changed a line above", "one\n⟨two⟩\nthree", "zero\none\ntwo\nthree", "zero\none\n⟨two⟩\nthree", false],
    ["a caret inside the changed text", "one\ntw‸o\nthree", "one\nAlpha\nthree", "one\n‸Alpha\nthree", false],
    ["the selection spans lines, one of them rewritten", "⟨one\ntwo⟩\nthree", "one\nTWO\nthree", "one\nTWO‸\nthree", true],
  ])("%s", (_what, before, stored, after, touches) => {
    const view = mountEditor(before);
    views.push(view);
    expect(followTouchesSelection(view.state, stored)).toBe(touches);
    followText(view, stored);
    expect(printMarked(view)).toBe(after);
    // Taking the stored text in is no edit of this page.
    expect(undoDepth(view.state)).toBe(0);
  });
});
