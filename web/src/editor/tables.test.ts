import { EditorSelection } from "@codemirror/state";
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { insertTable } from "./format-commands";
import { tableColumnWidths } from "./table-layout";
import { tableEditing } from "./tables";
import { mountEditor, printMarked } from "./test-support";

let view: EditorView | undefined;
afterEach(() => {
  view?.destroy();
  view = undefined;
});

function press(marked: string, key: string, shiftKey = false): { handled: boolean; after: string } {
  view = mountEditor(marked, tableEditing());
  const handled = runScopeHandlers(view, new KeyboardEvent("keydown", { key, shiftKey }), "editor");
  return { handled, after: printMarked(view) };
}

const T = (...lines: string[]) => lines.join("\n");

describe("table keys", () => {
  it.each([
    // Moving between cells and rows.
    ["Tab to the next cell's text", T("| a‸ | b |"), "Tab", false, T("| a | ⟨b⟩ |")],
    ["Tab from the last cell to the next row", T("| a | b‸ |", "| --- | --- |", "| 1 | 2 |"), "Tab", false, T("| a | b |", "| --- | --- |", "| ⟨1⟩ | 2 |")],
    ["Shift-Tab back to the previous row's last cell", T("| a | bc |", "| 1‸ | 2 |"), "Tab", true, T("| a | ⟨bc⟩ |", "| 1 | 2 |")],
    ["ArrowRight at a cell's end enters the next cell", T("| ab‸ | cd |"), "ArrowRight", false, T("| ab | ‸cd |")],
    ["ArrowRight inside a cell moves one character", T("| a‸b | cd |"), "ArrowRight", false, T("| ab‸ | cd |")],
    ["ArrowRight at the row's end goes below the table", T("| a | b‸ |", "after"), "ArrowRight", false, T("| a | b |", "‸after")],
    ["ArrowLeft at a cell's start goes to the previous cell", T("| ab | ‸cd |"), "ArrowLeft", false, T("| ab‸ | cd |")],
    ["ArrowLeft into a blank cell rests inside it", T("|    | ‸cd |"), "ArrowLeft", false, T("| ‸   | cd |")],
    ["ArrowLeft from the first cell goes to the previous row", T("| a | b |", "| ‸c | d |"), "ArrowLeft", false, T("| a | b‸ |", "| c | d |")],
    ["ArrowLeft from the first row goes above the table", T("before", "| ‸c |"), "ArrowLeft", false, T("before‸", "| c |")],
    // Deleting never eats a pipe.
    ["Backspace right after '| ' is blocked", T("| ‸a |"), "Backspace", false, T("| ‸a |")],
    ["Backspace inside a cell is an ordinary delete", T("| ab‸ |"), "Backspace", false, T("| a‸ |")],
    ["Backspace inside one cell's selection is an ordinary delete", T("| a⟨b⟩c |"), "Backspace", false, T("| a‸c |")],
    ["Backspace over two lines is blocked", T("| a⟨ |", "| b⟩ |"), "Backspace", false, T("| a⟨ |", "| b⟩ |")],
    ["Delete at a cell's end is blocked", T("| ab‸ |"), "Delete", false, T("| ab‸ |")],
    ["Delete inside a cell is an ordinary delete", T("| a‸bc |"), "Delete", false, T("| a‸c |")],
    // Enter and Escape.
    ["Enter adds a row below, caret in its first cell", T("| h | i |", "| --- | --- |", "| 1‸ | 2 |"), "Enter", false, T("| h | i |", "| --- | --- |", "| 1 | 2 |", "| ‸ |  |")],
    ["Enter on the header adds the row under the separator", T("| h‸ | i |", "| --- | --- |", "| 1 | 2 |"), "Enter", false, T("| h | i |", "| --- | --- |", "| ‸ |  |", "| 1 | 2 |")],
    ["Enter inside a separator cell adds a row below it", T("| h | i |", "| -‸-- | --- |"), "Enter", false, T("| h | i |", "| --- | --- |", "| ‸ |  |")],
    ["Enter in a new empty row adds another", T("| h | i |", "| --- | --- |", "| ‸ |  |"), "Enter", false, T("| h | i |", "| --- | --- |", "|  |  |", "| ‸ |  |")],
    // After the last pipe the caret is outside the cells: Enter is a plain line break.
    ["Enter at the end of the header breaks the line", T("| h | i |‸", "| --- | --- |", "| 1 | 2 |"), "Enter", false, T("| h | i |", "‸", "| --- | --- |", "| 1 | 2 |")],
    ["Enter at the end of the separator breaks the line", T("| h | i |", "| --- | :-: |‸", "| 1 | 2 |"), "Enter", false, T("| h | i |", "| --- | :-: |", "‸", "| 1 | 2 |")],
    ["Enter at the end of a middle row breaks the line", T("| h | i |", "| --- | --- |", "| 1 | 2 |‸", "| 3 | 4 |"), "Enter", false, T("| h | i |", "| --- | --- |", "| 1 | 2 |", "‸", "| 3 | 4 |")],
    ["Enter at the end of the last row breaks the line", T("| h | i |", "| --- | --- |", "| 1 | 2 |‸"), "Enter", false, T("| h | i |", "| --- | --- |", "| 1 | 2 |", "‸")],
    ["Enter after a lone line's pipe and spaces breaks the line", T("| Name | Qty |  ‸"), "Enter", false, T("| Name | Qty |  ", "‸")],
    ["Enter after a line's only pipe breaks the line", T("| Name‸"), "Enter", false, T("| Name", "‸")],
    ["Escape selects the whole table", T("x", "| a‸ |", "| b |"), "Escape", false, T("x", "⟨| a |", "| b |⟩")],
    ["Escape on a selected table at the end adds a line", T("⟨| a |", "| b |⟩"), "Escape", false, T("| a |", "| b |", "‸")],
    ["Escape on a selected table goes to the next line", T("⟨| a |⟩", "next"), "Escape", false, T("| a |", "‸next")],
    ["ArrowRight on a separator line is the editor's own", T("| a |", "| --‸- |"), "ArrowRight", false, T("| a |", "| ---‸ |")],
  ])("%s", (_name, before, key, shift, after) => {
    expect(press(before, key, shift).after).toBe(after);
  });

  it.each([
    ["outside tables", "plain‸ text"],
    ["in the last cell of the last row", T("| a | b‸ |")],
  ])("leaves Tab %s to the page", (_name, before) => {
    expect(press(before, "Tab")).toEqual({ handled: false, after: before });
  });
});

describe("a table typed line by line", () => {
  // Each character goes in as typed text, so the caret guard acts after every one, as in a browser.
  function type(v: EditorView, keys: string): void {
    for (const key of keys) {
      if (key === "\n") {
        if (!runScopeHandlers(v, new KeyboardEvent("keydown", { key: "Enter" }), "editor")) throw new Error("Enter was not handled");
        continue;
      }
      const { from, to } = v.state.selection.main;
      v.dispatch({ changes: { from, to, insert: key }, selection: { anchor: from + 1 }, userEvent: "input.type" });
    }
  }

  it.each([
    ["a header, its separator and two rows, then a sentence", T("| Name | Qty |", "| --- | --- |", "| Apples | 3 |", "| Pears | 12 |", "", "End of note.")],
    ["aligned columns after a paragraph", T("Shopping:", "", "| Item | Price |", "|:---|---:|", "| Tea | 4 |", "", "Done.")],
    ["a line of one cell", T("| Only |", "", "after")],
  ])("stores %s exactly as typed", (_name, text) => {
    view = mountEditor("‸", tableEditing());
    type(view, text);
    expect(view.state.doc.toString()).toBe(text);
  });
});

describe("Enter after insertTable", () => {
  it("keeps the blank body row, with the caret in it, and Enter there adds a row", () => {
    view = mountEditor("Groceries‸", tableEditing());
    insertTable(view);
    expect(printMarked(view)).toBe(T("Groceries", "", "| Column 1 | Column 2 |", "| --- | --- |", "| ‸ |  |", ""));
    runScopeHandlers(view, new KeyboardEvent("keydown", { key: "Enter" }), "editor");
    expect(printMarked(view)).toBe(T("Groceries", "", "| Column 1 | Column 2 |", "| --- | --- |", "|  |  |", "| ‸ |  |", ""));
  });
});

describe("caret guard", () => {
  it.each([
    ["on a pipe, into the next cell", T("| ab | cd |"), 5, T("| ab | ‸cd |")],
    ["on the last pipe, to the last cell's end", T("| ab | cd |"), 10, T("| ab | cd‸ |")],
    ["at a cell's very start", T("| ab | cd |"), 1, T("| ‸ab | cd |")],
    ["after the last pipe it may rest", T("| ab |"), 6, T("| ab |‸")],
    ["on a separator line it is left alone", T("| a |", "|---|"), 6, T("| a |", "‸|---|")],
  ])("moves a caret %s", (_name, text, pos, after) => {
    view = mountEditor(text + "‸", tableEditing());
    view.dispatch({ selection: EditorSelection.cursor(pos) });
    expect(printMarked(view)).toBe(after);
  });
});

describe("drawn tables", () => {
  it("classes header, separator, rows and cells, with one actions button per cell", () => {
    view = mountEditor(T("| a | b |", "| --- | :-: |", "| 1 | 2 |", "", "| x |", "| y |", "| z |‸"), tableEditing());
    const lines = Array.from(view.contentDOM.querySelectorAll(".cm-line")).map((l) => l.className.replace("cm-line", "").trim());
    expect(lines).toEqual([
      "cm-table-row cm-table-header",
      "cm-table-separator",
      "cm-table-row cm-table-last-row",
      "",
      "cm-table-row",
      "cm-table-row",
      "cm-table-row cm-table-last-row",
    ]);
    const cells = Array.from(view.contentDOM.querySelectorAll(".cm-line")[2].querySelectorAll(".cm-table-cell"));
    expect(cells.map((c) => [c.textContent, c.classList.contains("cm-table-align-center")])).toEqual([
      [" 1 ", false],
      [" 2 ", true],
    ]);
    expect(view.contentDOM.querySelectorAll(".cm-table-header-cell")).toHaveLength(2);
    const buttons = Array.from(view.contentDOM.querySelectorAll<HTMLElement>(".cm-table-action-btn"));
    expect(buttons.map((b) => `${b.dataset.line}:${b.dataset.col}`)).toEqual(["1:0", "1:1", "3:0", "3:1", "5:0", "6:0", "7:0"]);
    expect(buttons[0].title).toBe("Table actions");
  });
});

describe("column widths", () => {
  it.each([
    ["narrow tables are widened equally to 95 %", [60, 100], 1000, [441, 481], 949],
    ["a measured width under the minimum counts as 60", [10, 10], 400, [176, 176], 379],
    ["wide tables are scaled down", [800, 400], 1000, [615, 307], 949],
    ["no column is scaled below 60", [2000, 70], 500, [432, 60], 519],
  ])("%s", (_name, measured, content, columns, tableWidth) => {
    expect(tableColumnWidths(measured, content)).toEqual({ columns, tableWidth });
  });
});
