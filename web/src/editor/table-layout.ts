// Equal-looking columns: every visible table spans 95 % of the text column,
// narrow tables widened equally, wide ones scaled down. One run per update
// burst, in the editor's measure cycle.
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
  /** Where the table starts, to follow it through edits. */
  from: number;
  last: number;
  columns: number;
}

/** A table's widths as last measured, and what they were measured for. */
interface TableWidths {
  from: number;
  last: number;
  columns: number;
  contentWidth: number;
  columnWidths: number[];
  tableWidth: number;
  /** Edited since it was measured; measured again once the caret is out of it. */
  edited: boolean;
}

/** The tables whose widths are cleared and measured in the write half, and the text column's width. */
interface Remeasure {
  tables: TableToLay[];
  inner: number;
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

/** True when `pos` lies on a table line at or before its first pipe. */
function beforeFirstPipe(line: { from: number; text: string }, pos: number): boolean {
  if (!isTableLine(line.text)) return false;
  return pos - line.from <= line.text.indexOf("|");
}

/** True when a line the change touched, before or after it, is a table line. */
function touchesTableLine(u: ViewUpdate): boolean {
  let found = false;
  u.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    for (const [doc, from, to] of [[u.startState.doc, fromA, toA], [u.state.doc, fromB, toB]] as const) {
      for (let n = doc.lineAt(from).number; !found && n <= doc.lineAt(to).number; n++) found = isTableLine(doc.line(n).text);
    }
  });
  return found;
}

function cellsOf(line: HTMLElement): HTMLElement[] {
  return Array.from(line.querySelectorAll<HTMLElement>(".cm-table-cell"));
}

let layouts = 0;

// The widths are written into a style sheet of the editor's own rather than
// onto the lines: the editor redraws its lines from their decorations and
// would drop any style set on them directly. Cells are measured in the
// editor's own measure cycle, once when a table is first drawn and again
// after the text column was resized or the table's shape or content changed
// (the latter once the caret has left it); typing in a cell keeps the widths.
class TableLayout {
  scheduled = false;
  private readonly sheet: HTMLStyleElement;
  private readonly scope = `t${++layouts}`;
  /** Measured tables by their first line number. */
  private widths = new Map<number, TableWidths>();

  /** The visible ranges the last update left, to tell scrolling from typing. */
  private shown: readonly { from: number; to: number }[];

  constructor(private readonly view: EditorView) {
    this.shown = view.visibleRanges;
    this.sheet = document.createElement("style");
    view.dom.setAttribute("data-table-layout", this.scope);
    view.dom.appendChild(this.sheet);
    this.scheduleLayout();
  }

  update(u: ViewUpdate) {
    const reshaped = u.docChanged && this.changeReshapes(u);
    if (u.docChanged) this.followEdits(u);
    // `geometryChanged` holds for every change of the text too; a resize or a
    // new line height arrives in an update of its own, without changes.
    const resized = u.geometryChanged && !u.docChanged;
    // The viewport counts as changed on most keystrokes, as its end moves
    // with the text; only other lines coming into view can bring a table.
    const scrolled = this.scrolled(u);
    if (reshaped || scrolled || resized || u.focusChanged || ((u.selectionSet || u.docChanged) && this.caretLeftEdited(u))) this.scheduleLayout();
  }

  /** True when the visible ranges are not those last seen, moved through the update's changes. */
  private scrolled(u: ViewUpdate): boolean {
    const before = this.shown;
    const now = u.view.visibleRanges;
    this.shown = now;
    if (!u.viewportChanged) return false;
    return now.length !== before.length || now.some((r, i) => r.from !== u.changes.mapPos(before[i].from, -1) || r.to !== u.changes.mapPos(before[i].to, 1));
  }

  /**
   * Whether a change can alter what the layout finds: which lines are table
   * lines, how many columns a row has, or the line numbers the rules are
   * keyed by. Typing inside a cell does none of these, so it asks for no
   * measuring at all; the widths stay as they are while the caret is there.
   */
  private changeReshapes(u: ViewUpdate): boolean {
    const { startState, state } = u;
    if (state.doc.lines !== startState.doc.lines) return this.widths.size > 0 || touchesTableLine(u);
    let reshapes = false;
    u.changes.iterChanges((fromA, toA, fromB, _toB, inserted) => {
      if (reshapes) return;
      if (startState.doc.sliceString(fromA, toA).includes("|") || inserted.toString().includes("|")) reshapes = true;
      // Text put in or taken out before a line's first pipe decides whether it is a table line.
      else if (beforeFirstPipe(startState.doc.lineAt(fromA), fromA) || beforeFirstPipe(state.doc.lineAt(fromB), fromB)) reshapes = true;
    });
    return reshapes;
  }

  /** True when the caret is now outside a table that was edited since it was measured (or the editor lost it). */
  private caretLeftEdited(u: ViewUpdate): boolean {
    const head = u.state.selection.main.head;
    const doc = u.state.doc;
    for (const w of this.widths.values()) {
      if (w.edited && (!this.view.hasFocus || head < w.from || w.last > doc.lines || head > doc.line(w.last).to)) return true;
    }
    return false;
  }

  // Moves the measured tables with the text and marks those a change touched.
  private followEdits(u: ViewUpdate) {
    const doc = u.state.doc;
    const moved = new Map<number, TableWidths>();
    for (const w of this.widths.values()) {
      const oldEnd = u.startState.doc.line(w.last).to;
      let edited = w.edited;
      u.changes.iterChangedRanges((fromA, toA) => {
        if (toA >= w.from && fromA <= oldEnd) edited = true;
      });
      const from = u.changes.mapPos(w.from, 1);
      const line = doc.lineAt(from);
      if (line.from !== from) continue;
      const last = doc.lineAt(u.changes.mapPos(oldEnd, -1)).number;
      moved.set(line.number, { ...w, from, last, edited });
    }
    this.widths = moved;
  }

  /** Lays the tables out in the editor's next measure cycle, however many updates ask before it runs. */
  scheduleLayout() {
    if (this.scheduled) return;
    this.scheduled = true;
    this.view.requestMeasure({ key: this, read: () => this.measureLayout(), write: (rules) => this.writeRules(rules) });
  }

  // Each visible table with its column count and at least one line drawn.
  private visibleTables(): TableToLay[] {
    const { view } = this;
    const doc = view.state.doc;
    const { viewport } = view;
    const tables: TableToLay[] = [];
    let done = 0;
    for (const { from, to } of view.visibleRanges) {
      for (let n = Math.max(doc.lineAt(from).number, done + 1); n <= doc.lineAt(to).number; n++) {
        if (!isTableLine(doc.line(n).text)) continue;
        const { first, last } = tableBounds(doc, n);
        done = last;
        n = last;
        let columns = 0;
        let drawn = false;
        for (let m = first; m <= last; m++) {
          const line = doc.line(m);
          if (isDataRow(line)) columns = Math.max(columns, parseCells(line.text).length);
          if (!drawn && line.from >= viewport.from && line.from <= viewport.to) drawn = lineElement(view, line.from) !== null;
        }
        if (columns > 0 && drawn) tables.push({ first, from: doc.line(first).from, last, columns });
      }
    }
    return tables;
  }

  // The rendered line elements of a table, looked up only for a table being measured.
  private lineElements(t: TableToLay): HTMLElement[] {
    const { view } = this;
    const doc = view.state.doc;
    const lines: HTMLElement[] = [];
    for (let m = t.first; m <= t.last; m++) {
      const line = doc.line(m);
      if (line.from < view.viewport.from || line.from > view.viewport.to) continue;
      const el = lineElement(view, line.from);
      if (el) lines.push(el);
    }
    return lines;
  }

  private contentWidth(): number {
    const style = getComputedStyle(this.view.contentDOM);
    return this.view.contentDOM.clientWidth - parseFloat(style.paddingLeft || "0") - parseFloat(style.paddingRight || "0");
  }

  /**
   * The read half: which visible tables keep their widths and which need
   * measuring. A table that has no rule yet is measured here; one whose rule
   * must go first is measured in the write half, after its rule is gone.
   */
  private measureLayout(): Remeasure {
    this.scheduled = false;
    if (!this.view.dom.isConnected) return { tables: [], inner: 0 };
    const tables = this.visibleTables();
    const inner = this.contentWidth();
    const head = this.view.state.selection.main.head;
    const doc = this.view.state.doc;
    const kept = new Map<number, TableWidths>();
    const again: TableToLay[] = [];
    for (const t of tables) {
      const known = this.widths.get(t.first);
      const holdsCaret = this.view.hasFocus && head >= t.from && head <= doc.line(t.last).to;
      const same = known && known.last === t.last && known.columns === t.columns && Math.abs(known.contentWidth - inner) < 0.5;
      if (known && same && (!known.edited || holdsCaret)) kept.set(t.first, known);
      else if (known) again.push(t);
      else kept.set(t.first, this.measureTable(t, inner));
    }
    this.widths = kept;
    return { tables: again, inner };
  }

  private measureTable(t: TableToLay, inner: number): TableWidths {
    const measured = new Array<number>(t.columns).fill(MIN_COLUMN_PX);
    for (const line of this.lineElements(t)) {
      cellsOf(line).forEach((cell, i) => {
        if (i < t.columns) measured[i] = Math.max(measured[i], cell.scrollWidth);
      });
    }
    const { columns, tableWidth } = tableColumnWidths(measured, inner);
    return { from: t.from, last: t.last, columns: t.columns, contentWidth: inner, columnWidths: columns, tableWidth, edited: false };
  }

  private rulesOf(first: number, w: TableWidths): string[] {
    const table = `[data-table-layout="${this.scope}"] .cm-line[${TABLE_ATTR}="${first}"]`;
    return [`${table} { --table-width: ${w.tableWidth}px; }`, ...w.columnWidths.map((px, i) => `${table} .${columnClass(i)} { width: ${px}px; }`)];
  }

  /**
   * The write half: the sheet is rewritten only when its rules changed, since
   * any write restyles the editor. Tables measured again (after a resize, or
   * once the caret left an edited one) lose their widths first, and reading
   * their cells then costs one layout, only then.
   */
  private writeRules({ tables, inner }: Remeasure) {
    if (tables.length) {
      this.writeSheet();
      for (const t of tables) this.widths.set(t.first, this.measureTable(t, inner));
    }
    this.writeSheet();
  }

  private writeSheet() {
    const text = Array.from(this.widths, ([first, w]) => this.rulesOf(first, w).join("\n")).join("\n");
    if (this.sheet.textContent !== text) this.sheet.textContent = text;
  }

  /** Lays out the visible tables now, outside the measure cycle (for callers that need the widths at once). */
  applyLayout() {
    const result = this.measureLayout();
    this.writeRules(result);
  }

  destroy() {
    this.sheet.remove();
  }
}

/** Sizes the columns of the visible tables when they are drawn, resized or reshaped. */
export const tableLayout = ViewPlugin.fromClass(TableLayout);
