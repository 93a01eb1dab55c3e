import { undo } from "@codemirror/commands";
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditor, isDocumentLoad, loadDocument } from "./create-editor";
import { applyEditorSettings, EDITOR_FONTS } from "./editor-fonts";
import { selectionBarPosition, selectionFormatBar } from "./selection-bar";
import { SELECTION_BAR_ACTIONS, TOOLBAR_ACTIONS, shortcutText, toolbarTooltip } from "./toolbar";

let views: EditorView[] = [];
afterEach(() => {
  for (const v of views) v.destroy();
  views = [];
});
function make(options: Partial<Parameters<typeof createEditor>[0]> = {}) {
  const parent = document.createElement("div");
  document.body.appendChild(parent);
  const view = createEditor({ parent, ...options });
  views.push(view);
  return view;
}

describe("createEditor", () => {
  it("reports the whole text after each change, whatever made it", () => {
    const onChange = vi.fn();
    const view = make({ content: "ab", onChange });
    view.dispatch({ selection: { anchor: 1 } });
    expect(onChange).not.toHaveBeenCalled();
    view.dispatch({ changes: { from: 1, insert: "X" } });
    expect(onChange).toHaveBeenLastCalledWith("aXb", expect.anything());
  });

  it("changes nothing through editing commands when read-only", () => {
    const view = make({ content: "keep", readOnly: true });
    expect(view.state.readOnly).toBe(true);
    view.dispatch({ selection: { anchor: 0, head: 4 } });
    for (const init of [{ key: "Backspace" }, { key: "b", ctrlKey: true }, { key: "Enter" }]) {
      runScopeHandlers(view, new KeyboardEvent("keydown", init), "editor");
    }
    for (const entry of TOOLBAR_ACTIONS.filter((a) => a.id !== "image")) entry.action(view);
    expect(view.state.doc.toString()).toBe("keep");
  });

  it("loads a stored text as no edit: nothing to undo, no change reported", () => {
    const loads: boolean[] = [];
    const view = make({ onChange: (_t, u) => loads.push(isDocumentLoad(u)) });
    view.dispatch({ changes: { from: 0, insert: "draft of note A" } });
    loadDocument(view, "note B");
    expect(view.state.doc.toString()).toBe("note B");
    // Neither the load nor the earlier typing in another note can be undone here.
    expect(undo(view)).toBe(false);
    expect(view.state.doc.toString()).toBe("note B");
    view.dispatch({ changes: { from: 6, insert: "!" }, userEvent: "input.type" });
    expect(undo(view)).toBe(true);
    expect(view.state.doc.toString()).toBe("note B");
    expect(loads).toEqual([false, false, false]);
  });

  it("does nothing when the loaded text is already shown", () => {
    const onChange = vi.fn();
    const view = make({ content: "same", onChange });
    loadDocument(view, "same");
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe("toolbar texts", () => {
  it.each<[readonly string[], boolean, string]>([
    [["Mod", "B"], true, "⌘B"],
    [["Mod", "Shift", "X"], true, "⌘⇧X"],
    [["Mod", "B"], false, "Ctrl+B"],
    [["Mod", "Shift", "X"], false, "Ctrl+⇧X"],
  ])("%j on mac=%s reads %s", (keys, mac, text) => {
    expect(shortcutText(keys, mac)).toBe(text);
  });

  it("lists the entries in order with their tooltips", () => {
    expect(TOOLBAR_ACTIONS.map((a) => [a.id, toolbarTooltip(a, true), a.group, a.disabledInTable])).toEqual([
      ["h1", "Heading 1", false, true],
      ["h2", "Heading 2", false, true],
      ["h3", "Heading 3", false, true],
      ["bold", "Bold (⌘B)", true, false],
      ["italic", "Italic (⌘I)", false, false],
      ["strikethrough", "Strikethrough (⌘⇧X)", false, false],
      ["bullet-list", "Bullet list", true, true],
      ["ordered-list", "Numbered list", false, true],
      ["blockquote", "Blockquote", false, true],
      ["task", "Task checkbox", false, true],
      ["table", "Insert table", true, true],
      ["code", "Inline code (⌘E)", false, false],
      ["highlight", "Highlight (⌘⇧H)", false, false],
      ["link", "Link (⌘K)", false, false],
      ["image", "Insert image", false, false],
    ]);
  });
});

describe("selection bar", () => {
  it.each<[string, { left: number; top: number }, { left: number; top: number }, number, { left: number; top: number }]>([
    ["centred over the selection", { left: 300, top: 200 }, { left: 500, top: 220 }, 200, { left: 300, top: 160 }],
    ["kept 8px from the left edge", { left: 10, top: 200 }, { left: 20, top: 200 }, 200, { left: 8, top: 160 }],
    ["kept 4px from the top", { left: 400, top: 10 }, { left: 420, top: 30 }, 200, { left: 310, top: 4 }],
    ["kept inside the right edge", { left: 980, top: 200 }, { left: 1000, top: 200 }, 200, { left: 816, top: 160 }],
    ["assumes 180px before layout", { left: 400, top: 200 }, { left: 400, top: 200 }, 0, { left: 310, top: 160 }],
  ])("%s", (_name, a, b, width, expected) => {
    expect(selectionBarPosition(a, b, width, 1024)).toEqual(expected);
  });

  it("adds its buttons to the page, acts on mouse-down, and leaves with the editor", () => {
    const view = make({ content: "word", extensions: [selectionFormatBar] });
    const bar = document.body.querySelector(".selection-format-bar")!;
    const buttons = [...bar.querySelectorAll<HTMLButtonElement>(".selection-format-btn")];
    expect(buttons.map((b) => b.title)).toEqual(
      SELECTION_BAR_ACTIONS.map((a) => `${a.title} (${shortcutText(a.shortcut, false)})`),
    );
    // Hidden, it is out of the Tab order and of what assistive technology lists.
    expect(buttons.every((b) => b.tabIndex === -1)).toBe(true);
    expect(bar.getAttribute("aria-hidden")).toBe("true");
    view.dispatch({ selection: { anchor: 0, head: 4 } });
    const down = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    buttons[0].dispatchEvent(down);
    expect(down.defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe("**word**");
    view.destroy();
    expect(document.body.querySelector(".selection-format-bar")).toBeNull();
  });
});

describe("editor settings", () => {
  it.each([
    ["serif", EDITOR_FONTS.serif],
    ["sans", "var(--qm-font-sans)"],
    ["mono", "var(--qm-font-mono)"],
    ["comic", "var(--qm-font-serif)"],
    ["toString", "var(--qm-font-serif)"],
  ])("font %s becomes %s", (editorFont, expected) => {
    const el = document.createElement("div");
    applyEditorSettings(el, { editorFont, fontSize: 18, lineHeight: 1.6, contentWidth: 80 });
    expect(el.style.getPropertyValue("--editor-font")).toBe(expected);
    expect(el.style.getPropertyValue("--editor-font-size")).toBe("18px");
    expect(el.style.getPropertyValue("--editor-line-height")).toBe("1.6");
    expect(el.style.getPropertyValue("--editor-content-width")).toBe("80%");
  });
});
