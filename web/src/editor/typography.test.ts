import { undo } from "@codemirror/commands";
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { mountEditor, parseFully, printMarked } from "./test-support";
import { smartTypography } from "./typography";

let view: EditorView | undefined;
afterEach(() => {
  view?.destroy();
  view = undefined;
});

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Types each character as the keyboard does: one transaction per character.
async function type(marked: string, typed: string, userEvent = "input.type"): Promise<string> {
  view = mountEditor(marked, smartTypography());
  for (const ch of typed) {
    const at = view.state.selection.main.head;
    view.dispatch({ changes: { from: at, insert: ch }, selection: EditorSelection.cursor(at + ch.length), userEvent });
    parseFully(view.state);
    await settle();
  }
  return printMarked(view);
}

describe("smart typography", () => {
  it.each([
    ["--", "a‸", "a—‸"],
    ["...", "Wait‸", "Wait…‸"],
    ["->", "‸", "→‸"],
    ["<-", "x ‸", "x ←‸"],
    ["=>", "‸", "⇒‸"],
    ["'", "don‸", "don’‸"],
    ["'", "‸", "‘‸"],
    ['"hi"', "say ‸", "say “hi”‸"],
    ['"', "(‸", "(“‸"],
    ['"', "‸", "“‸"],
    ["--", "| a ‸", "| a —‸"],
    // A table's separator row keeps its dashes.
    ["--", "| -‸", "| ---‸"],
    ["--", "| a |\n|‸", "| a |\n|--‸"],
    ["- | --- |", "| a | b |\n|‸", "| a | b |\n|- | --- |‸"],
    // Nothing changes in code.
    ['"x" --', "`‸`", '`"x" --‸`'],
    ["'--", "```\ncode ‸\n```", "```\ncode '--‸\n```"],
    ['"', "```js‸", '```js"‸'],
  ])("typing %j into %j gives %j", async (typed, before, after) => {
    expect(await type(before, typed)).toBe(after);
  });

  it.each(["--", '"hi"', "...", "'"])("leaves pasted %j as it is", async (text) => {
    expect(await type("a ‸", text, "input.paste")).toBe(`a ${text}‸`);
  });

  it("gives the straight quote back on undo", async () => {
    await type("say ‸", '"');
    expect(printMarked(view!)).toBe("say “‸");
    undo(view!);
    expect(view!.state.doc.toString()).toBe('say "');
  });
});

function key(k: string): boolean {
  const event = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true });
  view!.contentDOM.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("bracket pairing", () => {
  it.each([
    ["(", "a‸", "a(‸)", true],
    ["[", "[‸]", "[[‸]]", true],
    ["{", "‸", "{‸}", true],
    [")", "(‸)", "()‸", true],
    [")", "(‸x", "(‸x", false],
    ["Backspace", "x(‸)", "x‸", true],
    ["Backspace", "[‸)", "‸)", true],
    ["(", "a⟨b⟩c", "a⟨b⟩c", false],
    ["(", "`code ‸", "`code ‸", false],
  ])("%j in %j gives %j", (k, before, after, handled) => {
    view = mountEditor(before, smartTypography());
    expect(key(k)).toBe(handled);
    expect(printMarked(view)).toBe(after);
  });
});
