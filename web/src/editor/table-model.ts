// Pipe tables recognised from each line's text alone, so that a half-typed
// table is still a table while the parser has not caught up.
import type { Line, Text } from "@codemirror/state";

/** Where a column's separator cell puts its text. */
export type ColumnAlignment = "left" | "center" | "right" | "none";

/** One cell of a row, as offsets into the line: `from` just after a pipe, `to` at the next pipe. */
export interface Cell {
  from: number;
  to: number;
}

const TABLE_LINE_RE = /^\s*\|/;
const SEPARATOR_RE = /^\s*\|(?:\s*:?-+:?\s*)(?:[\s:|]+:?-+:?\s*)*\|\s*$/;

/** True when the line begins with optional whitespace and "|". */
export function isTableLine(text: string): boolean {
  return TABLE_LINE_RE.test(text);
}

/** True for a header separator such as "| --- | :---: |" (not "| --- | |"). */
export function isSeparatorLine(text: string): boolean {
  return SEPARATOR_RE.test(text);
}

/** The offsets of every "|" of the line. A backslash does not escape a pipe. */
export function pipePositions(text: string): number[] {
  const out: number[] = [];
  for (let i = text.indexOf("|"); i >= 0; i = text.indexOf("|", i + 1)) out.push(i);
  return out;
}

/** The stretches between consecutive pipes, in order. */
export function parseCells(text: string): Cell[] {
  const pipes = pipePositions(text);
  const cells: Cell[] = [];
  for (let i = 0; i + 1 < pipes.length; i++) cells.push({ from: pipes[i] + 1, to: pipes[i + 1] });
  return cells;
}

/** True when the line has a next line and that line is a separator. */
export function isHeaderRow(doc: Text, lineNumber: number): boolean {
  return lineNumber < doc.lines && isSeparatorLine(doc.line(lineNumber + 1).text);
}

/** The first and last line numbers of the unbroken run of table lines holding `lineNumber`. */
export function tableBounds(doc: Text, lineNumber: number): { first: number; last: number } {
  let first = lineNumber;
  let last = lineNumber;
  while (first > 1 && isTableLine(doc.line(first - 1).text)) first--;
  while (last < doc.lines && isTableLine(doc.line(last + 1).text)) last++;
  return { first, last };
}

/** The line number of the table's first separator line, or 0 when it has none. */
export function separatorLineOf(doc: Text, bounds: { first: number; last: number }): number {
  for (let n = bounds.first; n <= bounds.last; n++) if (isSeparatorLine(doc.line(n).text)) return n;
  return 0;
}

/** One alignment per cell of the table's first separator line; none for a table without one. */
export function columnAlignments(doc: Text, bounds: { first: number; last: number }): ColumnAlignment[] {
  const sep = separatorLineOf(doc, bounds);
  if (!sep) return [];
  const text = doc.line(sep).text;
  return parseCells(text).map((c) => alignmentOf(text.slice(c.from, c.to).trim()));
}

function alignmentOf(marker: string): ColumnAlignment {
  const left = marker.startsWith(":");
  const right = marker.endsWith(":");
  if (left && right) return "center";
  if (right) return "right";
  if (left) return "left";
  return "none";
}

/** The cell's start plus its leading whitespace. */
export function contentStart(text: string, cell: Cell): number {
  let i = cell.from;
  while (i < cell.to && /\s/.test(text[i])) i++;
  return i;
}

/** The cell's end minus its trailing whitespace. */
export function contentEnd(text: string, cell: Cell): number {
  let i = cell.to;
  while (i > cell.from && /\s/.test(text[i - 1])) i--;
  return i;
}

/** True when the cell holds only whitespace. */
export function isBlankCell(text: string, cell: Cell): boolean {
  return text.slice(cell.from, cell.to).trim() === "";
}

/** Where the caret rests in a cell: one past its start when blank, else its content end. */
export function restPosition(text: string, cell: Cell): number {
  return isBlankCell(text, cell) ? cell.from + 1 : contentEnd(text, cell);
}

/** Where the caret enters a cell from the left: its content start, or its rest position when blank. */
export function entryPosition(text: string, cell: Cell): number {
  return isBlankCell(text, cell) ? restPosition(text, cell) : contentStart(text, cell);
}

/** The index of the first cell spanning `column` (start at or before, end at or after), or -1. */
export function cellIndexAt(cells: readonly Cell[], column: number): number {
  return cells.findIndex((c) => c.from <= column && c.to >= column);
}

/** True for a table line that is not a separator line. */
export function isDataRow(line: Line | string): boolean {
  const text = typeof line === "string" ? line : line.text;
  return isTableLine(text) && !isSeparatorLine(text);
}
