// The row and column actions popup of a table cell. One is open at a time on
// the page; a press anywhere outside it closes it.
import type { EditorState, TransactionSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { addColumn, addRow, alignColumn, deleteColumn, deleteRow, moveColumn, moveRow } from "./table-edits";

type Edit = (state: EditorState, line: number, col: number) => TransactionSpec | null;

/** The popup's items in their order: a label and its options, each with its edit. */
export const TABLE_ACTIONS: readonly { label: string; options: readonly [string, Edit][] }[] = [
  {
    label: "Align column",
    options: [
      ["Left", (s, l, c) => alignColumn(s, l, c, "left")],
      ["Center", (s, l, c) => alignColumn(s, l, c, "center")],
      ["Right", (s, l, c) => alignColumn(s, l, c, "right")],
    ],
  },
  {
    label: "Add row",
    options: [
      ["Above", (s, l) => addRow(s, l, "above")],
      ["Below", (s, l) => addRow(s, l, "below")],
    ],
  },
  {
    label: "Add column",
    options: [
      ["Before", (s, l, c) => addColumn(s, l, c, "before")],
      ["After", (s, l, c) => addColumn(s, l, c, "after")],
    ],
  },
  {
    label: "Move row",
    options: [
      ["Up", (s, l) => moveRow(s, l, "up")],
      ["Down", (s, l) => moveRow(s, l, "down")],
    ],
  },
  {
    label: "Move column",
    options: [
      ["Left", (s, l, c) => moveColumn(s, l, c, "left")],
      ["Right", (s, l, c) => moveColumn(s, l, c, "right")],
    ],
  },
  { label: "Delete row", options: [["Delete", (s, l) => deleteRow(s, l)]] },
  { label: "Delete column", options: [["Delete", (s, l, c) => deleteColumn(s, l, c)]] },
];

/** Gap between the button and the popup, and the popup's least distance from the window's edges. */
const GAP_PX = 4;
const EDGE_PX = 8;

interface OpenPopup {
  el: HTMLElement;
  close: () => void;
}
let open: OpenPopup | null = null;

/** Closes the open table actions popup, if any. */
export function closeTableActions(): void {
  open?.close();
}

/**
 * Where the popup goes, in window coordinates: below the button, or above it
 * when it would run past the window's bottom; left-aligned with the button,
 * or right-aligned when it would run past the right edge.
 */
export function popupPlacement(
  button: { left: number; right: number; top: number; bottom: number },
  popup: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  const below = button.bottom + GAP_PX + popup.height + EDGE_PX <= window.height;
  const top = below ? button.bottom + GAP_PX : button.top - GAP_PX - popup.height;
  let left = button.left;
  if (button.left + popup.width + EDGE_PX > window.width) left = button.right - popup.width;
  return { left: Math.max(EDGE_PX, left), top };
}

function actionButton(label: string, cls: string, act: () => void): HTMLElement {
  const el = document.createElement(cls === "cm-table-action-opt" ? "button" : "div");
  el.className = cls;
  el.textContent = label;
  el.addEventListener("mousedown", (e) => {
    e.preventDefault();
    e.stopPropagation();
    act();
  });
  return el;
}

/** Opens the actions popup for the cell `colIndex` of the row `lineNum`, under (or over) `button`. */
export function showTableActions(view: EditorView, button: HTMLElement, lineNum: number, colIndex: number): void {
  closeTableActions();
  const popup = document.createElement("div");
  popup.className = "cm-table-action-popup";
  const perform = (edit: Edit) => {
    if (lineNum <= view.state.doc.lines) {
      const spec = edit(view.state, lineNum, colIndex);
      if (spec) view.dispatch({ ...spec, userEvent: "input.table" });
    }
    closeTableActions();
    view.focus();
  };
  for (const item of TABLE_ACTIONS) {
    if (item.options.length === 1) {
      const [, edit] = item.options[0];
      const row = actionButton(item.label, "cm-table-action-item cm-table-action-single", () => perform(edit));
      popup.appendChild(row);
      continue;
    }
    const row = document.createElement("div");
    row.className = "cm-table-action-item";
    const label = document.createElement("span");
    label.className = "cm-table-action-label";
    label.textContent = item.label;
    const opts = document.createElement("div");
    opts.className = "cm-table-action-opts";
    for (const [name, edit] of item.options) opts.appendChild(actionButton(name, "cm-table-action-opt", () => perform(edit)));
    row.append(label, opts);
    popup.appendChild(row);
  }

  popup.style.position = "absolute";
  popup.style.visibility = "hidden";
  view.dom.appendChild(popup);
  const btnBox = button.getBoundingClientRect();
  const rootBox = view.dom.getBoundingClientRect();
  const place = popupPlacement(btnBox, popup.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight });
  popup.style.left = `${place.left - rootBox.left}px`;
  popup.style.top = `${place.top - rootBox.top}px`;
  popup.style.visibility = "";

  const onOutside = (e: MouseEvent) => {
    if (!popup.contains(e.target as Node)) closeTableActions();
  };
  const frame = requestAnimationFrame(() => document.addEventListener("mousedown", onOutside, true));
  const self: OpenPopup = {
    el: popup,
    close: () => {
      cancelAnimationFrame(frame);
      document.removeEventListener("mousedown", onOutside, true);
      popup.remove();
      if (open === self) open = null;
    },
  };
  open = self;
}
