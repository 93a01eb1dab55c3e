// Pipe tables edited as grids: the one extension list pages install.
import { EditorSelection, type Extension } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";
import { tableDecorations } from "./table-decorations";
import { tableCursorGuard, tableKeymap } from "./table-keymap";
import { tableLayout } from "./table-layout";
import { contentEnd, contentStart, isTableLine, parseCells } from "./table-model";

/** The opacity of a hovered cell's actions button; its own hover shows it fully. */
const HOVER_OPACITY = "0.5";

function cellElementOf(view: EditorView, target: EventTarget | null) {
  if (!(target instanceof Element)) return null;
  const cell = target.closest<HTMLElement>(".cm-table-cell");
  const line = cell?.closest<HTMLElement>(".cm-line");
  if (!cell || !line || !view.contentDOM.contains(line)) return null;
  const index = Array.from(line.querySelectorAll(".cm-table-cell")).indexOf(cell);
  return { cell, line, index };
}

/** A press in a cell puts the caret in that cell: where pressed, at its text's end, or in a blank cell's middle. */
export const tableCellClick: Extension = EditorView.domEventHandlers({
  mousedown(event, view) {
    if (event.button !== 0) return false;
    const hit = cellElementOf(view, event.target);
    if (!hit) return false;
    const line = view.state.doc.lineAt(view.posAtDOM(hit.line));
    const cell = parseCells(line.text)[hit.index];
    if (!isTableLine(line.text) || !cell) return false;
    const start = line.from + contentStart(line.text, cell);
    const end = line.from + contentEnd(line.text, cell);
    const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
    let caret: number;
    if (end > start) caret = pos !== null && pos >= start && pos <= end ? pos : end;
    else caret = line.from + Math.min(cell.to, Math.floor((cell.from + cell.to) / 2));
    event.preventDefault();
    view.focus();
    view.dispatch({ selection: EditorSelection.cursor(caret), userEvent: "select.pointer" });
    return true;
  },
});

class ActionHover {
  activeBtn: HTMLElement | null = null;
  constructor(private readonly view: EditorView) {}

  /** Shows the actions button of the cell under the pointer. */
  onMouseMove(event: MouseEvent) {
    const hit = cellElementOf(this.view, event.target);
    const btn = hit ? (hit.line.querySelectorAll<HTMLElement>(".cm-table-action-btn")[hit.index] ?? null) : null;
    if (btn === this.activeBtn) return;
    this.hideActive();
    if (btn) {
      btn.style.opacity = HOVER_OPACITY;
      this.activeBtn = btn;
    }
  }

  onMouseLeave() {
    this.hideActive();
  }

  /** Puts the shown button back to its hidden look. */
  hideActive() {
    if (this.activeBtn) this.activeBtn.style.opacity = "";
    this.activeBtn = null;
  }
}

/** Shows a cell's actions button while the pointer is over the cell. */
export const tableActionHover = ViewPlugin.fromClass(ActionHover, {
  eventHandlers: {
    mousemove(event) {
      this.onMouseMove(event);
    },
    mouseleave() {
      this.onMouseLeave();
    },
  },
});

/** Table drawing, layout, keys, clicks and the caret guard, in their order. */
export function tableEditing(): Extension[] {
  return [
    tableKeymap,
    tableDecorations,
    tableLayout,
    tableCellClick,
    tableActionHover,
    tableCursorGuard,
  ];
}

