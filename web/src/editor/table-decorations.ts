// Tables drawn as grids: line classes for rows, marks for pipes and cells, and
// a small actions button at the end of every cell. Only visible lines are
// decorated; everything comes from the text.
import { Prec, type EditorState, type Extension, type Range } from "@codemirror/state";
import { Decoration, WidgetType, type DecorationSet, type EditorView } from "@codemirror/view";
import { columnClass, TABLE_ATTR } from "./table-layout";
import { showTableActions } from "./table-popup";
import {
  columnAlignments,
  isHeaderRow,
  isSeparatorLine,
  isTableLine,
  parseCells,
  pipePositions,
  tableBounds,
  type ColumnAlignment,
} from "./table-model";
import { forEachLineOnce, mappedDecorationPlugin, type ChangeExtent, type DocRanges } from "./visible-decorations";

const SVG_NS = "http://www.w3.org/2000/svg";

// Two slider lines with a knob on each.
function sliderIcon(): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, "svg");
  for (const [k, v] of Object.entries({ width: "14", height: "14", viewBox: "0 0 24 24", fill: "none", stroke: "currentColor", "stroke-width": "2", "stroke-linecap": "round" })) {
    svg.setAttribute(k, v);
  }
  const parts: [string, Record<string, string>][] = [
    ["line", { x1: "3", y1: "8", x2: "21", y2: "8" }],
    ["circle", { cx: "9", cy: "8", r: "2.5" }],
    ["line", { x1: "3", y1: "16", x2: "21", y2: "16" }],
    ["circle", { cx: "15", cy: "16", r: "2.5" }],
  ];
  for (const [tag, attrs] of parts) {
    const el = document.createElementNS(SVG_NS, tag);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
    if (tag === "circle") el.setAttribute("fill", "var(--qm-bg-secondary, white)");
    svg.appendChild(el);
  }
  return svg;
}

/** The actions button at the end of a cell; it opens the row and column popup. */
export class TableActionWidget extends WidgetType {
  constructor(
    readonly lineNum: number,
    readonly colIndex: number,
  ) {
    super();
  }
  eq(other: TableActionWidget) {
    return other.lineNum === this.lineNum && other.colIndex === this.colIndex;
  }
  toDOM(view: EditorView) {
    const btn = document.createElement("span");
    btn.className = "cm-table-action-btn";
    btn.title = "Table actions";
    // A pointer's handle inside the text: the reader would hear one unnamed image per cell.
    btn.setAttribute("aria-hidden", "true");
    btn.dataset.line = String(this.lineNum);
    btn.dataset.col = String(this.colIndex);
    btn.appendChild(sliderIcon());
    btn.addEventListener("mousedown", (e) => {
      e.preventDefault();
      e.stopPropagation();
      showTableActions(view, btn, this.lineNum, this.colIndex);
    });
    return btn;
  }
  ignoreEvent() {
    return false;
  }
}

const ROW_CLASS = {
  header: "cm-table-row cm-table-header",
  separator: "cm-table-separator",
  last: "cm-table-row cm-table-last-row",
  row: "cm-table-row",
};

const pipeMark = {
  first: Decoration.mark({ class: "cm-table-pipe cm-table-pipe-first" }),
  last: Decoration.mark({ class: "cm-table-pipe cm-table-pipe-last" }),
  inner: Decoration.mark({ class: "cm-table-pipe" }),
};

const cellMarks = new Map<string, Decoration>();
function cellMark(header: boolean, align: ColumnAlignment | undefined, index: number): Decoration {
  const key = `${header}:${align ?? "none"}:${index}`;
  let mark = cellMarks.get(key);
  if (!mark) {
    let cls = `${header ? "cm-table-cell cm-table-header-cell" : "cm-table-cell"} ${columnClass(index)}`;
    if (align && align !== "none") cls += ` cm-table-align-${align}`;
    mark = Decoration.mark({ class: cls });
    cellMarks.set(key, mark);
  }
  return mark;
}

/**
 * For the table lines that `ranges` touch: the row, header and separator
 * classes on the lines, and on the rows the pipe and cell marks with the
 * action buttons. One set for both: they follow changes alike, and each
 * set of its own costs every keystroke its mapping, its update and the
 * editor's comparison of it.
 */
export function buildTableDecorations(state: EditorState, ranges: DocRanges): DecorationSet {
  const doc = state.doc;
  const out: Range<Decoration>[] = [];
  let table = { first: 0, last: 0 };
  let tableAligns: ColumnAlignment[] | null = null;
  forEachLineOnce(doc, ranges, (line) => {
    if (!isTableLine(line.text)) return;
    if (line.number > table.last) {
      table = tableBounds(doc, line.number);
      tableAligns = null;
    }
    const attributes = { [TABLE_ATTR]: String(table.first) };
    if (isSeparatorLine(line.text)) {
      out.push(Decoration.line({ class: ROW_CLASS.separator, attributes }).range(line.from));
      return;
    }
    const header = isHeaderRow(doc, line.number);
    const cls = header ? ROW_CLASS.header : line.number === table.last ? ROW_CLASS.last : ROW_CLASS.row;
    out.push(Decoration.line({ class: cls, attributes }).range(line.from));
    const aligns = (tableAligns ??= columnAlignments(doc, table));
    const pipes = pipePositions(line.text);
    pipes.forEach((p, i) => {
      const mark = i === 0 ? pipeMark.first : i === pipes.length - 1 ? pipeMark.last : pipeMark.inner;
      out.push(mark.range(line.from + p, line.from + p + 1));
    });
    parseCells(line.text).forEach((cell, i) => {
      if (cell.to > cell.from) out.push(cellMark(header, aligns[i], i).range(line.from + cell.from, line.from + cell.to));
      const widget = Decoration.widget({ widget: new TableActionWidget(line.number, i), side: -10000 });
      out.push(widget.range(line.from + cell.to));
    });
  });
  return Decoration.set(out, true);
}

/**
 * How far a change reaches in tables: the whole tables around the touched
 * lines and the line on each side (a new separator makes the row above a
 * header; a row added below changes which one is last). A change within one
 * line that leaves it a row as it was, or no row as it was, and no separator,
 * reaches that line alone: the other rows take from it only whether it is a
 * row and whether it is a separator. Typing in a cell redraws its own row.
 */
export const tableExtent: ChangeExtent = (tr, { first, last, oldFirst, oldLast }) => {
  const doc = tr.state.doc;
  if (first === last && oldFirst === oldLast && doc.lines === tr.startState.doc.lines) {
    const now = doc.line(first).text;
    const was = tr.startState.doc.line(oldFirst).text;
    if (isTableLine(now) === isTableLine(was) && !isSeparatorLine(now) && !isSeparatorLine(was)) return { first, last };
  }
  const before = Math.max(1, first - 1);
  const after = Math.min(doc.lines, last + 1);
  return {
    first: isTableLine(doc.line(before).text) ? tableBounds(doc, before).first : before,
    last: isTableLine(doc.line(after).text) ? tableBounds(doc, after).last : after,
  };
};

// The buttons and the line attribute hold line numbers, so a change that adds or removes lines redoes those after it.
/** How the table decorations follow changes. */
export const tableMapping = { extent: tableExtent, numbered: true };

/**
 * Row classes, pipe and cell marks and the action buttons on the visible
 * table lines. High precedence keeps each cell one element around any inline
 * styling inside it, so the layout can measure and size it.
 */
export const tableDecorations: Extension = Prec.high(mappedDecorationPlugin(buildTableDecorations, tableMapping));
