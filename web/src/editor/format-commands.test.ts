import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import {
  insertLink,
  insertTable,
  isInTable,
  toggleBlockquote,
  toggleHeading,
  toggleList,
  toggleTask,
  toggleWrap,
} from "./format-commands";
import { mountEditor, printMarked } from "./test-support";

let views: EditorView[] = [];
const mount = (marked: string) => {
  const v = mountEditor(marked);
  views.push(v);
  return v;
};
afterEach(() => {
  for (const v of views) v.destroy();
  views = [];
});

type Case = [name: string, before: string, command: (v: EditorView) => unknown, after: string];

const cases: Case[] = [
  // toggleWrap
  ["bold wraps a selection", "a ⟨text⟩ b", (v) => toggleWrap(v, "**"), "a **⟨text⟩** b"],
  ["bold unwraps «**text**»", "**⟨text⟩**", (v) => toggleWrap(v, "**"), "⟨text⟩"],
  ["italic inside bold removes one asterisk a side", "**⟨text⟩**", (v) => toggleWrap(v, "*"), "*⟨text⟩*"],
  ["empty selection inserts both markers", "a‸b", (v) => toggleWrap(v, "*"), "a*‸*b"],
  ["markers at the document start", "⟨x⟩", (v) => toggleWrap(v, "=="), "==⟨x⟩=="],
  ["code uses a backtick", "⟨x⟩", (v) => toggleWrap(v, "`"), "`⟨x⟩`"],
  // insertLink
  ["link from a selection selects the placeholder address", "see ⟨my url⟩", insertLink, "see [my url](⟨url⟩)"],
  ["link without a selection", "‸", insertLink, "[text](⟨url⟩)"],
  // toggleHeading
  ["heading 2 replaces heading 1", "# Ti‸tle", (v) => toggleHeading(v, 2), "## ‸Title"],
  ["same level removes the marker", "## Ti‸tle", (v) => toggleHeading(v, 2), "‸Title"],
  ["no space after # is no marker", "#Title‸", (v) => toggleHeading(v, 2), "## ‸#Title"],
  ["heading on the second line", "a\nb‸", (v) => toggleHeading(v, 1), "a\n# ‸b"],
  // toggleList
  ["numbered replaces bullet, keeping the indent", "  - item‸", (v) => toggleList(v, "1."), "  1. item‸"],
  ["bullet removes a bullet prefix and its indent", "  - it‸em", (v) => toggleList(v, "-"), "it‸em"],
  ["bullet caret clamps to the line start", "  - ‸item\nx", (v) => toggleList(v, "-"), "‸item\nx"],
  ["numbered removes a numbered prefix", "12. it‸em", (v) => toggleList(v, "1."), "‸item"],
  ["bullet on plain text", "  text‸", (v) => toggleList(v, "-"), "  - text‸"],
  ["bullet replaces «*»", "* te‸xt", (v) => toggleList(v, "1."), "1. text‸"],
  // toggleTask
  ["open task becomes done, caret kept", "- [ ] mi‸lk", toggleTask, "- [x] mi‸lk"],
  ["open task at the document end", "x\n- [ ] milk‸", toggleTask, "x\n- [x] milk‸"],
  ["done task becomes plain text", "  - [x] mi‸lk", toggleTask, "‸milk"],
  ["numbered item becomes a task", "3. mi‸lk", toggleTask, "- [ ] milk‸"],
  ["upper-case X counts as text", "- [X] do‸ne", toggleTask, "- [ ] [X] done‸"],
  ["indented text keeps its indent", "  milk‸", toggleTask, "  - [ ] milk‸"],
  // toggleBlockquote
  ["quote without space gets another", ">quote‸", toggleBlockquote, "> >quote‸"],
  ["quote is removed", "> quo‸te", toggleBlockquote, "quo‸te"],
  ["removed quote caret clamps", ">‸ quote", toggleBlockquote, "‸quote"],
  // insertTable
  [
    "table on a blank line",
    "‸",
    insertTable,
    "| Column 1 | Column 2 |\n| --- | --- |\n| ‸ |  |\n",
  ],
  [
    "table after text at the caret, not the line end",
    "ab‸cd",
    insertTable,
    "ab\n\n| Column 1 | Column 2 |\n| --- | --- |\n| ‸ |  |\ncd",
  ],
  ["table inside a table does nothing", "| a |‸", insertTable, "| a |‸"],
];

describe("format commands", () => {
  it.each(cases)("%s", (_name, before, command, after) => {
    const view = mount(before);
    command(view);
    expect(printMarked(view)).toBe(after);
  });

  it("makes each change in one undoable step", () => {
    const view = mount("- [ ] mi‸lk");
    toggleTask(view);
    toggleTask(view);
    expect(view.state.doc.toString()).toBe("milk");
    const undo = runScopeHandlers(view, new KeyboardEvent("keydown", { key: "z", ctrlKey: true }), "editor");
    expect(undo).toBe(true);
    expect(view.state.doc.toString()).toBe("- [x] milk");
  });

  it("rejects heading levels outside 1 to 6", () => {
    const view = mount("a‸");
    expect(() => toggleHeading(view, 7)).toThrow(RangeError);
  });

  it.each([
    ["| a | b |", true],
    ["   | a", true],
    ["a | b", false],
    ["", false],
  ])("isInTable on %j is %s", (line, expected) => {
    expect(isInTable(mount(line + "‸"))).toBe(expected);
  });
});

describe("format keymap", () => {
  // jsdom's platform is not a Mac, so Mod is Control.
  it.each([
    [{ key: "b", ctrlKey: true }, "⟨t⟩", "**⟨t⟩**"],
    [{ key: "i", ctrlKey: true }, "‸", "*‸*"],
    [{ key: "X", keyCode: 88, ctrlKey: true, shiftKey: true }, "⟨t⟩", "~~⟨t⟩~~"],
    [{ key: "e", ctrlKey: true }, "⟨t⟩", "`⟨t⟩`"],
    [{ key: "H", keyCode: 72, ctrlKey: true, shiftKey: true }, "⟨t⟩", "==⟨t⟩=="],
    [{ key: "k", ctrlKey: true }, "⟨t⟩", "[t](⟨url⟩)"],
  ])("%o formats", (init, before, after) => {
    const view = mount(before);
    expect(runScopeHandlers(view, new KeyboardEvent("keydown", init), "editor")).toBe(true);
    expect(printMarked(view)).toBe(after);
  });
});
