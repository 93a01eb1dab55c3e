import { EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { addColumn, addRow, alignColumn, deleteColumn, deleteRow, moveColumn, moveRow } from "./table-edits";
import { cellIndexAt, parseCells } from "./table-model";
import { parseMarked } from "./test-support";

type Edit = (state: EditorState, line: number, col: number) => ReturnType<typeof addRow>;

// The caret marks the row and the cell whose actions button was pressed.
function apply(marked: string, edit: Edit): string {
  const { text, from } = parseMarked(marked);
  const state = EditorState.create({ doc: text });
  const line = state.doc.lineAt(from);
  const col = cellIndexAt(parseCells(line.text), from - line.from);
  const spec = edit(state, line.number, col);
  return spec ? state.update(spec).state.doc.toString() : text;
}

const T = (...lines: string[]) => lines.join("\n");

describe("table actions", () => {
  it.each<[string, string, Edit, string]>([
    [
      "align centre on ---",
      T("| a‸ | b |", "| --- | --- |"),
      (s, l, c) => alignColumn(s, l, c, "center"),
      T("| a | b |", "| :---: | --- |"),
    ],
    ["align centre on -", T("| a | b‸ |", "|---|-|"), (s, l, c) => alignColumn(s, l, c, "center"), T("| a | b |", "|---| :---: |")],
    [
      "align right keeps the dash count",
      T("| a | b |", "| --- | :-----: |", "| 1 | 2‸ |"),
      (s, l, c) => alignColumn(s, l, c, "right"),
      T("| a | b |", "| --- | -----: |", "| 1 | 2 |"),
    ],
    ["align left without a separator", T("| a‸ |", "| 1 |"), (s, l, c) => alignColumn(s, l, c, "left"), T("| a |", "| 1 |")],
    [
      "add row above the header goes under the separator",
      T("| a‸ | b |", "| --- | --- |", "| 1 | 2 |"),
      (s, l) => addRow(s, l, "above"),
      T("| a | b |", "| --- | --- |", "|  |  |", "| 1 | 2 |"),
    ],
    [
      "add row below the header goes under the separator",
      T("| a‸ | b |", "| --- | --- |", "| 1 | 2 |"),
      (s, l) => addRow(s, l, "below"),
      T("| a | b |", "| --- | --- |", "|  |  |", "| 1 | 2 |"),
    ],
    ["add row above a body row", T("| a |", "| --- |", "| 1‸ |"), (s, l) => addRow(s, l, "above"), T("| a |", "| --- |", "|  |", "| 1 |")],
    ["add row below a body row", T("| a |", "| --- |", "| 1‸ |"), (s, l) => addRow(s, l, "below"), T("| a |", "| --- |", "| 1 |", "|  |")],
    [
      "add column after the last",
      T("| a | b‸ |", "| --- | --- |"),
      (s, l, c) => addColumn(s, l, c, "after"),
      T("| a | b |  |", "| --- | --- | --- |"),
    ],
    [
      "add column before the first",
      T("| a‸ | b |", "| --- | --- |", "| 1 | 2 |"),
      (s, l, c) => addColumn(s, l, c, "before"),
      T("|  | a | b |", "| --- | --- | --- |", "|  | 1 | 2 |"),
    ],
    [
      "move row down",
      T("| h |", "| --- |", "| 1‸ |", "| 2 |"),
      (s, l) => moveRow(s, l, "down"),
      T("| h |", "| --- |", "| 2 |", "| 1 |"),
    ],
    ["move the first body row up: never past the header", T("| h |", "| --- |", "| 1‸ |"), (s, l) => moveRow(s, l, "up"), T("| h |", "| --- |", "| 1 |")],
    ["move the last row down", T("| h |", "| --- |", "| 1 |", "| 2‸ |"), (s, l) => moveRow(s, l, "down"), T("| h |", "| --- |", "| 1 |", "| 2 |")],
    ["move the header down", T("| h‸ |", "| --- |", "| 1 |"), (s, l) => moveRow(s, l, "down"), T("| h |", "| --- |", "| 1 |")],
    [
      "move row up skips the separator-less rows in between",
      T("| 1 |", "| 2 |", "| 3‸ |"),
      (s, l) => moveRow(s, l, "up"),
      T("| 1 |", "| 3 |", "| 2 |"),
    ],
    [
      "move column right with its separator cells",
      T("| a‸ | bb |", "| :-- | --: |", "| 1 | 2 |"),
      (s, l, c) => moveColumn(s, l, c, "right"),
      T("| bb | a |", "| --: | :-- |", "| 2 | 1 |"),
    ],
    ["move the first column left", T("| a‸ | b |", "| --- | --- |"), (s, l, c) => moveColumn(s, l, c, "left"), T("| a | b |", "| --- | --- |")],
    ["delete a body row", T("| h |", "| --- |", "| 1‸ |", "| 2 |"), (s, l) => deleteRow(s, l), T("| h |", "| --- |", "| 2 |")],
    ["delete the last line's row", T("| h |", "| --- |", "| 1‸ |"), (s, l) => deleteRow(s, l), T("| h |", "| --- |", "")],
    ["delete the header row", T("| h‸ |", "| --- |", "| 1 |"), (s, l) => deleteRow(s, l), T("| h |", "| --- |", "| 1 |")],
    [
      "delete a column",
      T("| a | b‸ | c |", "| --- | :-: | --- |", "| 1 | 2 |"),
      (s, l, c) => deleteColumn(s, l, c),
      T("| a | c |", "| --- | --- |", "| 1 |"),
    ],
    ["delete the only column", T("| a‸ |", "| --- |"), (s, l, c) => deleteColumn(s, l, c), T("| a |", "| --- |")],
  ])("%s", (_name, before, edit, after) => {
    expect(apply(before, edit)).toBe(after);
  });
});
