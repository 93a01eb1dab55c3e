import { ViewPlugin, type EditorView, type ViewUpdate } from "@codemirror/view";
import { SELECTION_BAR_ACTIONS, runFromToolbar, shortcutText } from "./toolbar";
import { iconAtSize } from "./toolbar-icons";

/** Room kept between the bar and the window's edges. */
const EDGE_GAP_X = 8;
const EDGE_GAP_Y = 4;
/** How far above the selection's top the bar sits. */
const BAR_OFFSET_Y = 40;
/** Width assumed while the bar has not been laid out yet. */
const FALLBACK_WIDTH = 180;
const SELECTION_ICON_SIZE = 14;

/** Where the bar goes for a selection whose ends are at these screen coordinates. */
export function selectionBarPosition(
  start: { left: number; top: number },
  end: { left: number; top: number },
  measuredWidth: number,
  windowWidth: number,
): { left: number; top: number } {
  const width = measuredWidth || FALLBACK_WIDTH;
  const x = (start.left + end.left) / 2;
  const top = Math.min(start.top, end.top);
  let left = x - width / 2;
  left = Math.min(left, windowWidth - width - EDGE_GAP_X);
  left = Math.max(left, EDGE_GAP_X);
  return { left, top: Math.max(top - BAR_OFFSET_Y, EDGE_GAP_Y) };
}

class SelectionBarView {
  readonly bar: HTMLElement;
  /** Whether the bar may be showing; kept here, since reading its style back costs too. */
  private showing = true;

  constructor(private readonly view: EditorView) {
    this.bar = document.createElement("div");
    this.bar.className = "selection-format-bar";
    this.hide();
    for (const entry of SELECTION_BAR_ACTIONS) {
      const btn = document.createElement("button");
      btn.type = "button";
      btn.className = "selection-format-btn";
      btn.title = `${entry.title} (${shortcutText(entry.shortcut)})`;
      btn.setAttribute("aria-label", entry.title);
      // A pointer's shortcut to the keys its tooltip names: it acts on mouse-down only, so
      // Tab must not stop on it (while hidden it would take the focus out of sight).
      btn.tabIndex = -1;
      btn.innerHTML = iconAtSize(entry.icon, SELECTION_ICON_SIZE);
      // Acting on mouse-down keeps the editor's selection and focus.
      btn.addEventListener("mousedown", (e) => {
        e.preventDefault();
        e.stopPropagation();
        runFromToolbar(this.view, entry.action);
      });
      this.bar.appendChild(btn);
    }
    document.body.appendChild(this.bar);
  }

  update(update: ViewUpdate) {
    if (!update.selectionSet && !update.docChanged) return;
    const sel = update.state.selection.main;
    if (sel.empty) {
      this.hide();
      return;
    }
    update.view.requestMeasure({
      key: this,
      read: (view) => {
        const a = view.coordsAtPos(sel.from);
        const b = view.coordsAtPos(sel.to);
        if (!a || !b) return null;
        return selectionBarPosition(a, b, this.bar.offsetWidth, window.innerWidth);
      },
      write: (pos) => {
        if (!pos) return;
        this.showing = true;
        this.bar.style.position = "fixed";
        this.bar.style.left = `${pos.left}px`;
        this.bar.style.top = `${pos.top}px`;
        this.bar.style.opacity = "1";
        this.bar.style.pointerEvents = "auto";
        this.bar.removeAttribute("aria-hidden");
      },
    });
  }

  hide() {
    // Called on every keystroke; a style write, even of the same value, costs a restyle.
    if (!this.showing) return;
    this.showing = false;
    this.bar.style.opacity = "0";
    this.bar.style.pointerEvents = "none";
    this.bar.setAttribute("aria-hidden", "true");
  }

  destroy() {
    this.bar.remove();
  }
}

/** The floating bar of formatting buttons shown above a non-empty selection. */
export const selectionFormatBar = ViewPlugin.fromClass(SelectionBarView);
