// The row and column edits of a table's actions popup, each one change of the
// document text. Every edit answers null when what it needs is missing.
import type { EditorState, TransactionSpec } from "@codemirror/state";
import {
  isHeaderRow,
  isDataRow,
  isSeparatorLine,
  isTableLine,
  parseCells,
  pipePositions,
  separatorLineOf,
  tableBounds,
} from "./table-model";

/** An alignment the popup can set; there is no way back to none. */
export type SetAlignment = "left" | "center" | "right";

const MIN_DASHES = 3;

/** The text of a new empty row with `cells` cells: "|" then "  |" per cell. */
export function emptyRow(cells: number): string {
  return "|" + "  |".repeat(cells);
}

/** Rewrites the column's separator cell as " :---: " (or its left or right form). */
export function alignColumn(state: EditorState, lineNum: number, col: number, align: SetAlignment): TransactionSpec | null {
  const doc = state.doc;
  const sep = separatorLineOf(doc, tableBounds(doc, lineNum));
  if (!sep) return null;
  const line = doc.line(sep);
  const cell = parseCells(line.text)[col];
  if (!cell) return null;
  const dashes = "-".repeat(Math.max(MIN_DASHES, line.text.slice(cell.from, cell.to).trim().replace(/:/g, "").length));
  const marker = align === "left" ? ":" + dashes : align === "center" ? ":" + dashes + ":" : dashes + ":";
  return { changes: { from: line.from + cell.from, to: line.from + cell.to, insert: ` ${marker} ` } };
}

/** Adds an empty row above or below; from the header row the row always goes under the separator. */
export function addRow(state: EditorState, lineNum: number, where: "above" | "below"): TransactionSpec | null {
  const doc = state.doc;
  const line = doc.line(lineNum);
  if (!isTableLine(line.text)) return null;
  const row = emptyRow(parseCells(line.text).length);
  if (isHeaderRow(doc, lineNum)) return { changes: { from: doc.line(lineNum + 1).to, insert: "\n" + row } };
  if (where === "above") return { changes: { from: line.from, insert: row + "\n" } };
  return { changes: { from: line.to, insert: "\n" + row } };
}

/** Adds a column before or after `col` in every line of the table. */
export function addColumn(state: EditorState, lineNum: number, col: number, where: "before" | "after"): TransactionSpec | null {
  const doc = state.doc;
  const { first, last } = tableBounds(doc, lineNum);
  const position = where === "before" ? col : col + 1;
  const changes = [];
  for (let n = first; n <= last; n++) {
    const line = doc.line(n);
    const pipes = pipePositions(line.text);
    if (pipes.length < 2) continue;
    const at = line.from + pipes[Math.min(position, pipes.length - 1)] + 1;
    changes.push({ from: at, insert: isSeparatorLine(line.text) ? " --- |" : "  |" });
  }
  return changes.length ? { changes } : null;
}

/** Swaps a body row with the nearest data row above or below; never past the header. */
export function moveRow(state: EditorState, lineNum: number, dir: "up" | "down"): TransactionSpec | null {
  const doc = state.doc;
  const line = doc.line(lineNum);
  if (!isDataRow(line) || isHeaderRow(doc, lineNum)) return null;
  const { first, last } = tableBounds(doc, lineNum);
  const step = dir === "up" ? -1 : 1;
  let n = lineNum + step;
  while (n >= first && n <= last && !isDataRow(doc.line(n))) n += step;
  if (n < first || n > last || isHeaderRow(doc, n)) return null;
  const other = doc.line(n);
  return {
    changes: [
      { from: line.from, to: line.to, insert: other.text },
      { from: other.from, to: other.to, insert: line.text },
    ],
  };
}

/** Swaps column `col` with its left or right neighbour in every line holding both. */
export function moveColumn(state: EditorState, lineNum: number, col: number, dir: "left" | "right"): TransactionSpec | null {
  const doc = state.doc;
  const target = dir === "left" ? col - 1 : col + 1;
  const rowCells = parseCells(doc.line(lineNum).text);
  if (target < 0 || target >= rowCells.length || col >= rowCells.length) return null;
  const { first, last } = tableBounds(doc, lineNum);
  const changes = [];
  for (let n = first; n <= last; n++) {
    const line = doc.line(n);
    const cells = parseCells(line.text);
    const a = cells[col];
    const b = cells[target];
    if (!a || !b) continue;
    changes.push(
      { from: line.from + a.from, to: line.from + a.to, insert: line.text.slice(b.from, b.to) },
      { from: line.from + b.from, to: line.from + b.to, insert: line.text.slice(a.from, a.to) },
    );
  }
  return changes.length ? { changes } : null;
}

/** Deletes a body row with its line break. */
export function deleteRow(state: EditorState, lineNum: number): TransactionSpec | null {
  const doc = state.doc;
  const line = doc.line(lineNum);
  if (!isDataRow(line) || isHeaderRow(doc, lineNum)) return null;
  if (lineNum < doc.lines) return { changes: { from: line.from, to: line.to + 1 } };
  // The last line keeps its place as an empty line.
  return { changes: { from: line.from, to: line.to } };
}

/** Deletes column `col` (its cell and the pipe before it) from every line holding it. */
export function deleteColumn(state: EditorState, lineNum: number, col: number): TransactionSpec | null {
  const doc = state.doc;
  if (parseCells(doc.line(lineNum).text).length <= 1) return null;
  const { first, last } = tableBounds(doc, lineNum);
  const changes = [];
  for (let n = first; n <= last; n++) {
    const line = doc.line(n);
    const cell = parseCells(line.text)[col];
    if (cell) changes.push({ from: line.from + cell.from - 1, to: line.from + cell.to });
  }
  return changes.length ? { changes } : null;
}
