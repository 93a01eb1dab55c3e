import { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, printMarked } from "./test-support";
import { typedSpaceText } from "./typed-spaces";

describe("typedSpaceText", () => {
  it.each([
    ["a space read back as U+00A0", "\u00a0", "", " "],
    ["a plain space", " ", "", " "],
    ["the engine's rewrite of the space before it", "\u00a0 ", " ", "  "],
    ["a pasted U+00A0 the engine moved beside the typed space", " \u00a0", "\u00a0", " \u00a0"],
    ["text with no space", "x", "", "x"],
  ])("%s", (_name, inserted, replaced, stored) => {
    expect(typedSpaceText(inserted, replaced)).toBe(stored);
  });
});

let views: EditorView[] = [];
afterEach(() => {
  for (const v of views) v.destroy();
  views = [];
});

/** What CodeMirror does when it reads `text` back from the page after the input `data`. */
function readBack(marked: string, inputType: string, data: string | null, text: string, lineWhiteSpace = ""): string {
  const view = mountEditor(marked);
  views.push(view);
  for (const line of view.contentDOM.querySelectorAll<HTMLElement>(".cm-line")) line.style.whiteSpace = lineWhiteSpace;
  view.contentDOM.dispatchEvent(new InputEvent("beforeinput", { inputType, data, bubbles: true, cancelable: true }));
  const { from, to } = view.state.selection.main;
  const insert = () => view.state.update({ changes: { from, to, insert: text }, selection: { anchor: from + text.length }, userEvent: "input.type" });
  if (!view.state.facet(EditorView.inputHandler).some((handler) => handler(view, from, to, text, insert))) view.dispatch(insert());
  return printMarked(view);
}

describe("typed spaces in the editor", () => {
  it.each([
    ["a Space key the engine wrote as U+00A0 after a pipe", "| a |‸", "insertText", " ", "\u00a0", "| a | ‸"],
    ["a U+00A0 typed as its own key (AltGr-Space)", "word‸", "insertText", "\u00a0", "\u00a0", "word\u00a0‸"],
    ["a U+00A0 that came in without a typed space (dropped text)", "x‸", "insertFromDrop", null, "a\u00a0b", "xa\u00a0b‸"],
    ["a typed letter after a typed space", "a ‸", "insertText", "b", "b", "a b‸"],
    // There a space at the end of the line would not be drawn, and the engine would drop it with the next key.
    ["a Space key written as U+00A0 where white space collapses", "| a |‸", "insertText", " ", "\u00a0", "| a |\u00a0‸", "nowrap"],
  ])("%s", (_name, marked, inputType, data, text, expected, lineWhiteSpace?: string) => {
    expect(readBack(marked, inputType, data, text, lineWhiteSpace)).toBe(expected);
  });
});
