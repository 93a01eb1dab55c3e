// Equal-looking columns: every visible table spans 95 % of the text column,
// narrow tables widened equally, wide ones scaled down. One run per update
// burst, all measuring before any writing.
import { ViewPlugin, type EditorView, type ViewUpdate } from "@codemirror/view";
import { isDataRow, isTableLine, parseCells, tableBounds } from "./table-model";

/** No column is drawn narrower than this. */
export const MIN_COLUMN_PX = 60;
/** The share of the text column a table spans. */
export const TABLE_SHARE = 0.95;
/** The cells' horizontal padding taken together, outside the column widths. */
export const TABLE_PADDING_PX = 24;

/**
 * The drawn widths of a table's columns from their measured widths (each at
 * least `MIN_COLUMN_PX`) and the content element's inner width, with the
 * whole table's width: the columns plus one pixel per pipe plus the padding.
 */
export function tableColumnWidths(measured: readonly number[], contentWidth: number): { columns: number[]; tableWidth: number } {
  const count = measured.length;
  const start = measured.map((w) => Math.max(MIN_COLUMN_PX, w));
  const total = start.reduce((a, b) => a + b, 0);
  const pipes = count + 1;
  const available = TABLE_SHARE * contentWidth - pipes - TABLE_PADDING_PX;
  const columns =
    total <= available
      ? start.map((w) => Math.floor(w + (available - total) / count))
      : start.map((w) => Math.max(MIN_COLUMN_PX, Math.floor((w * available) / total)));
  return { columns, tableWidth: columns.reduce((a, b) => a + b, 0) + pipes + TABLE_PADDING_PX };
}

interface TableToLay {
  first: number;
  columns: number;
  lines: HTMLElement[];
}

/** The attribute naming a table line's table (its first line number), set by the line decorations. */
export const TABLE_ATTR = "data-table";
/** The class naming a cell's column, set by the cell decorations. */
export function columnClass(index: number): string {
  return `cm-table-col-${index}`;
}

function lineElement(view: EditorView, pos: number): HTMLElement | null {
  const { node } = view.domAtPos(pos);
  const el = (node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement)?.closest(".cm-line");
  return el instanceof HTMLElement && view.contentDOM.contains(el) ? el : null;
}

function cellsOf(line: HTMLElement): HTMLElement[] {
  return Array.from(line.querySelectorAll<HTMLElement>(".cm-table-cell"));
}

let layouts = 0;

// The widths are written into a style sheet of the editor's own rather than
// onto the lines: the editor redraws its lines from their decorations and
// would drop any style set on them directly.
class TableLayout {
  scheduled = false;
  private readonly sheet: HTMLStyleElement;
  private readonly scope = `t${++layouts}`;

  constructor(private readonly view: EditorView) {
    this.sheet = document.createElement("style");
    view.dom.setAttribute("data-table-layout", this.scope);
    view.dom.appendChild(this.sheet);
    this.scheduleLayout();
  }

  update(u: ViewUpdate) {
    if (u.docChanged || u.viewportChanged || u.geometryChanged || u.selectionSet || u.focusChanged) this.scheduleLayout();
  }

  /** Runs the layout once in a microtask, however many updates ask before it runs. */
  scheduleLayout() {
    if (this.scheduled) return;
    this.scheduled = true;
    queueMicrotask(() => {
      this.scheduled = false;
      this.applyLayout();
    });
  }

  // Each visible table with its column count and its rendered line elements.
  private visibleTables(): TableToLay[] {
    const { view } = this;
    const doc = view.state.doc;
    const tables: TableToLay[] = [];
    let done = 0;
    for (const { from, to } of view.visibleRanges) {
      for (let n = Math.max(doc.lineAt(from).number, done + 1); n <= doc.lineAt(to).number; n++) {
        if (!isTableLine(doc.line(n).text)) continue;
        const { first, last } = tableBounds(doc, n);
        done = last;
        n = last;
        let columns = 0;
        const lines: HTMLElement[] = [];
        for (let m = first; m <= last; m++) {
          const line = doc.line(m);
          if (isDataRow(line)) columns = Math.max(columns, parseCells(line.text).length);
          if (line.from < view.viewport.from || line.from > view.viewport.to) continue;
          const el = lineElement(view, line.from);
          if (el) lines.push(el);
        }
        if (columns > 0 && lines.length > 0) tables.push({ first, columns, lines });
      }
    }
    return tables;
  }

  /** Measures every cell of the visible tables, then sets the column and table widths. */
  applyLayout() {
    if (!this.view.dom.isConnected) return;
    const tables = this.visibleTables();
    // Measure with no widths set, then write them all at once.
    this.sheet.textContent = "";
    if (tables.length === 0) return;
    const style = getComputedStyle(this.view.contentDOM);
    const inner =
      this.view.contentDOM.clientWidth - parseFloat(style.paddingLeft || "0") - parseFloat(style.paddingRight || "0");
    const rules: string[] = [];
    for (const t of tables) {
      const measured = new Array<number>(t.columns).fill(MIN_COLUMN_PX);
      for (const line of t.lines) {
        cellsOf(line).forEach((cell, i) => {
          if (i < t.columns) measured[i] = Math.max(measured[i], cell.scrollWidth);
        });
      }
      const { columns, tableWidth } = tableColumnWidths(measured, inner);
      const table = `[data-table-layout="${this.scope}"] .cm-line[${TABLE_ATTR}="${t.first}"]`;
      rules.push(`${table} { --table-width: ${tableWidth}px; }`);
      columns.forEach((w, i) => rules.push(`${table} .${columnClass(i)} { width: ${w}px; }`));
    }
    this.sheet.textContent = rules.join("\n");
  }

  destroy() {
    this.sheet.remove();
  }
}

/** Sizes the columns of the visible tables after each change that can move them. */
export const tableLayout = ViewPlugin.fromClass(TableLayout);
