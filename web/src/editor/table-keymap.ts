// Keys inside tables and the guard that keeps the caret off the pipes, so
// that moving and typing stay inside the cells.
import { EditorSelection, EditorState, Prec, type Extension, type Line, type SelectionRange } from "@codemirror/state";
import { keymap, type Command, type EditorView } from "@codemirror/view";
import { emptyRow } from "./table-edits";
import {
  cellIndexAt,
  contentEnd,
  contentStart,
  entryPosition,
  isBlankCell,
  isDataRow,
  isHeaderRow,
  isSeparatorLine,
  isTableLine,
  parseCells,
  restPosition,
  tableBounds,
  type Cell,
} from "./table-model";

interface Caret {
  line: Line;
  cells: Cell[];
  col: number;
  index: number;
}

function caretAt(state: EditorState, pos: number): Caret {
  const line = state.doc.lineAt(pos);
  const cells = parseCells(line.text);
  const col = pos - line.from;
  return { line, cells, col, index: cellIndexAt(cells, col) };
}

// The nearest data row with cells before or after `lineNum` inside its table.
function neighbourRow(state: EditorState, lineNum: number, step: -1 | 1): Line | null {
  const { first, last } = tableBounds(state.doc, lineNum);
  for (let n = lineNum + step; n >= first && n <= last; n += step) {
    const line = state.doc.line(n);
    if (isDataRow(line) && parseCells(line.text).length > 0) return line;
  }
  return null;
}

function moveTo(view: EditorView, pos: number): true {
  view.dispatch({ selection: EditorSelection.cursor(pos), scrollIntoView: true, userEvent: "select" });
  return true;
}

function selectCell(view: EditorView, line: Line, cell: Cell): true {
  if (isBlankCell(line.text, cell)) return moveTo(view, line.from + restPosition(line.text, cell));
  const sel = EditorSelection.range(line.from + contentStart(line.text, cell), line.from + contentEnd(line.text, cell));
  view.dispatch({ selection: sel, scrollIntoView: true, userEvent: "select" });
  return true;
}

function onTableRow(state: EditorState): Caret | null {
  const c = caretAt(state, state.selection.main.head);
  if (!isTableLine(c.line.text) || isSeparatorLine(c.line.text)) return null;
  return c;
}

const arrowLeft: Command = (view) => {
  const { state } = view;
  const sel = state.selection.main;
  if (!onTableRow(state)) return false;
  if (!sel.empty) {
    const at = caretAt(state, sel.from);
    if (!isTableLine(at.line.text) || at.index < 0) return false;
    return moveTo(view, sel.from);
  }
  const { line, cells, col, index } = caretAt(state, sel.head);
  if (cells.length === 0) return false;
  if (index < 0) {
    if (col > cells[cells.length - 1].to) return moveTo(view, line.from + restPosition(line.text, cells[cells.length - 1]));
    return true;
  }
  const cell = cells[index];
  if (col > cell.from + 1) return moveTo(view, sel.head - 1);
  if (index > 0) return moveTo(view, line.from + restPosition(line.text, cells[index - 1]));
  const prev = neighbourRow(state, line.number, -1);
  if (prev) {
    const prevCells = parseCells(prev.text);
    return moveTo(view, prev.from + restPosition(prev.text, prevCells[prevCells.length - 1]));
  }
  const { first } = tableBounds(state.doc, line.number);
  if (first > 1) return moveTo(view, state.doc.line(first - 1).to);
  return true;
};

const arrowRight: Command = (view) => {
  const { state } = view;
  const sel = state.selection.main;
  if (!onTableRow(state)) return false;
  if (!sel.empty) {
    if (!isTableLine(state.doc.lineAt(sel.to).text)) return false;
    return moveTo(view, sel.to);
  }
  const { line, cells, col, index } = caretAt(state, sel.head);
  if (cells.length === 0) return false;
  if (index < 0) {
    if (col < cells[0].from) return moveTo(view, line.from + entryPosition(line.text, cells[0]));
    return true;
  }
  const cell = cells[index];
  if (col < cell.to - 1) return moveTo(view, sel.head + 1);
  if (index + 1 < cells.length) return moveTo(view, line.from + entryPosition(line.text, cells[index + 1]));
  const next = neighbourRow(state, line.number, 1);
  if (next) return moveTo(view, next.from + entryPosition(next.text, parseCells(next.text)[0]));
  const { last } = tableBounds(state.doc, line.number);
  if (last < state.doc.lines) return moveTo(view, state.doc.line(last + 1).from);
  return true;
};

function coversTable(state: EditorState, range: SelectionRange): boolean {
  const { first, last } = tableBounds(state.doc, state.doc.lineAt(range.head).number);
  return range.from <= state.doc.line(first).from && range.to >= state.doc.line(last).to;
}

// Backspace and Delete: never remove a pipe or join rows; `blockedAt` says
// where a plain delete would eat a pipe.
function guardedDelete(blockedAt: (col: number, cell: Cell) => boolean): Command {
  return ({ state }) => {
    const sel = state.selection.main;
    const head = caretAt(state, sel.head);
    if (!isTableLine(head.line.text)) return false;
    if (!sel.empty) {
      if (coversTable(state, sel)) return false;
      const a = caretAt(state, sel.from);
      const b = caretAt(state, sel.to);
      if (a.line.number !== b.line.number) return true;
      return !(a.index >= 0 && a.index === b.index);
    }
    if (head.index < 0) return true;
    return blockedAt(head.col, head.cells[head.index]);
  };
}

const tab: Command = (view) => {
  const c = onTableRow(view.state);
  if (!c || c.index < 0) return false;
  if (c.index + 1 < c.cells.length) return selectCell(view, c.line, c.cells[c.index + 1]);
  const next = neighbourRow(view.state, c.line.number, 1);
  return next ? selectCell(view, next, parseCells(next.text)[0]) : false;
};

const shiftTab: Command = (view) => {
  const c = onTableRow(view.state);
  if (!c || c.index < 0) return false;
  if (c.index > 0) return selectCell(view, c.line, c.cells[c.index - 1]);
  const prev = neighbourRow(view.state, c.line.number, -1);
  if (!prev) return false;
  const cells = parseCells(prev.text);
  return selectCell(view, prev, cells[cells.length - 1]);
};

const escape: Command = (view) => {
  const { state } = view;
  const sel = state.selection.main;
  const line = state.doc.lineAt(sel.head);
  if (!isTableLine(line.text)) return false;
  const { first, last } = tableBounds(state.doc, line.number);
  const end = state.doc.line(last).to;
  if (!coversTable(state, sel)) {
    view.dispatch({ selection: EditorSelection.range(state.doc.line(first).from, end), userEvent: "select" });
    return true;
  }
  if (last < state.doc.lines) return moveTo(view, state.doc.line(last + 1).from);
  view.dispatch({ changes: { from: end, insert: "\n" }, selection: EditorSelection.cursor(end + 1), userEvent: "input" });
  return true;
};

const enter: Command = (view) => {
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  if (!isTableLine(line.text)) return false;
  // Past the last pipe the caret is outside every cell: Enter is the editor's own line
  // break, so a table typed line by line, each ending with its pipe, stays as typed.
  if (head - line.from > line.text.lastIndexOf("|")) return false;
  // From the header row the new row goes under the separator, where a body row belongs.
  const after = isHeaderRow(state.doc, line.number) ? state.doc.line(line.number + 1) : line;
  const row = emptyRow(Math.max(1, parseCells(line.text).length));
  view.dispatch({
    changes: { from: after.to, insert: "\n" + row },
    selection: EditorSelection.cursor(after.to + 2),
    scrollIntoView: true,
    userEvent: "input",
  });
  return true;
};

/** The table keys, ahead of the editor's other keymaps. */
export const tableKeymap: Extension = Prec.high(
  keymap.of([
    { key: "ArrowLeft", run: arrowLeft },
    { key: "ArrowRight", run: arrowRight },
    { key: "Backspace", run: guardedDelete((col, cell) => col <= cell.from + 1) },
    { key: "Delete", run: guardedDelete((col, cell) => col >= cell.to - 1) },
    { key: "Tab", run: tab, shift: shiftTab },
    { key: "Escape", run: escape },
    { key: "Enter", run: enter },
  ]),
);

// Where a caret at `head` on a row belongs, or null when it may stay.
function guardedHead(text: string, cells: Cell[], col: number): number | null {
  if (text[col] === "|") {
    const next = cells.find((c) => c.from > col);
    return next ? next.from + 1 : cells[cells.length - 1].to - 1;
  }
  const at = cells.find((c) => c.from === col);
  if (at && at.to - at.from > 1) return col + 1;
  return null;
}

/** Keeps every caret off the pipes of a row and off the very start of a cell. */
export const tableCursorGuard: Extension = EditorState.transactionFilter.of((tr) => {
  if (!tr.selection) return tr;
  const doc = tr.newDoc;
  let changed = false;
  const ranges = tr.selection.ranges.map((range) => {
    const line = doc.lineAt(range.head);
    if (!isTableLine(line.text) || isSeparatorLine(line.text)) return range;
    const cells = parseCells(line.text);
    if (cells.length === 0) return range;
    const to = guardedHead(line.text, cells, range.head - line.from);
    if (to === null) return range;
    changed = true;
    return EditorSelection.cursor(line.from + to);
  });
  if (!changed) return tr;
  return [tr, { selection: EditorSelection.create(ranges, tr.selection.mainIndex), sequential: true }];
});
