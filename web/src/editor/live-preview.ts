import { Compartment, type EditorState, type Extension, type Range } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";
import { findLinkUrl, openLinkFrom } from "./links";
import { syntaxTreeRedo } from "./syntax-tree-redo";
import {
  forEachLineOnce,
  mappedDecorationPlugin,
  selectionLinesRedo,
  walkSyntaxIn,
  type DocRanges,
  type MappedOptions,
} from "./visible-decorations";

const TASK_LINE = /^(\s*)- \[( |x)\] /;

/** The clickable box drawn in place of a task item's "- [ ] " or "- [x] ". */
export class TaskCheckboxWidget extends WidgetType {
  constructor(readonly checked: boolean) {
    super();
  }
  eq(other: TaskCheckboxWidget) {
    return other.checked === this.checked;
  }
  toDOM(view: EditorView) {
    const wrap = document.createElement("span");
    wrap.className = "cm-task-checkbox";
    const input = document.createElement("input");
    input.type = "checkbox";
    input.className = "cm-task-checkbox-input";
    input.checked = this.checked;
    input.setAttribute("aria-label", this.checked ? "Completed task" : "Incomplete task");
    input.addEventListener("mousedown", (e) => {
      // Keep the focus and the selection where they are.
      e.preventDefault();
      toggleTaskAt(view, view.posAtDOM(wrap), this.checked);
    });
    // The document, not the input, holds the state: a click must not flip it.
    input.addEventListener("click", (e) => e.preventDefault());
    wrap.appendChild(input);
    return wrap;
  }
  ignoreEvent() {
    return false;
  }
}

/** Ticks or unticks the task on the line holding `pos`; a line without the expected box is left alone. */
export function toggleTaskAt(view: EditorView, pos: number, checked: boolean): boolean {
  const line = view.state.doc.lineAt(pos);
  const find = checked ? "[x]" : "[ ]";
  const at = line.text.indexOf(find);
  if (at < 0) return false;
  view.dispatch({
    changes: { from: line.from + at, to: line.from + at + 3, insert: checked ? "[ ]" : "[x]" },
    userEvent: "input.toggle-task",
  });
  return true;
}

/** The task boxes of the lines that `ranges` touch. */
export function buildTaskBoxes(state: EditorState, ranges: DocRanges): DecorationSet {
  const out: Range<Decoration>[] = [];
  forEachLineOnce(state.doc, ranges, (line) => {
    const m = TASK_LINE.exec(line.text);
    if (!m) return;
    const start = line.from + m[1].length;
    out.push(Decoration.replace({ widget: new TaskCheckboxWidget(m[2] === "x") }).range(start, start + 6));
  });
  return Decoration.set(out);
}

/** Task items drawn as clickable boxes, on every line. */
export const taskCheckboxes = mappedDecorationPlugin(buildTaskBoxes);

/** The line numbers the user is working on: those of every selection range, only while focused. */
export function activeLines(state: EditorState, hasFocus: boolean): Set<number> {
  const lines = new Set<number>();
  if (!hasFocus) return lines;
  for (const r of state.selection.ranges) {
    const last = state.doc.lineAt(r.to).number;
    for (let n = state.doc.lineAt(r.from).number; n <= last; n++) lines.add(n);
  }
  return lines;
}

const hiddenMark = Decoration.mark({ class: "cm-syntax-hidden" });

/** The document ranges whose Markdown marks are hidden, for the given visible ranges. */
export function hiddenSyntaxRanges(state: EditorState, hasFocus: boolean, ranges: DocRanges): [number, number][] {
  const doc = state.doc;
  const active = activeLines(state, hasFocus);
  const out: [number, number][] = [];
  const seen = new Set<number>();
  const inactive = (pos: number) => !active.has(doc.lineAt(pos).number);
  const push = (from: number, to: number) => {
    if (to <= from) return;
    const key = from * 4 + (to - from);
    if (seen.has(key)) return;
    seen.add(key);
    out.push([from, to]);
  };
  walkSyntaxIn(state, ranges, (node) => {
    switch (node.name) {
      case "HeaderMark":
      case "QuoteMark": {
        if (!inactive(node.from)) return;
        const lineEnd = doc.lineAt(node.from).to;
        push(node.from, Math.min(node.to + 1, lineEnd));
        return;
      }
      case "EmphasisMark":
      case "StrikethroughMark":
      case "CodeMark":
        if (inactive(node.from)) push(node.from, node.to);
        return;
      case "LinkMark": {
        if (!inactive(node.from)) return;
        const line = doc.lineAt(node.from);
        if (/^- \[[ x]\]/.test(line.text.trimStart())) return;
        // Brackets of a «[[wiki link]]» belong to the wiki-link drawing.
        const around = doc.sliceString(Math.max(line.from, node.from - 1), Math.min(line.to, node.to + 1));
        if (around.includes("[[") || around.includes("]]")) return;
        push(node.from, node.to);
        return;
      }
      case "URL": {
        const parent = node.node.parent?.name;
        if ((parent !== "Link" && parent !== "Image") || !inactive(node.from)) return;
        const start = doc.sliceString(node.from - 1, node.from) === "(" ? node.from - 1 : node.from;
        const end = doc.sliceString(node.to, node.to + 1) === ")" ? node.to + 1 : node.to;
        push(start, end);
        return;
      }
    }
  });
  return out.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
}

/** The hidden-mark decorations for the lines `ranges` touch. */
export function buildHiddenSyntax(state: EditorState, ranges: DocRanges, hasFocus: boolean): DecorationSet {
  return Decoration.set(hiddenSyntaxRanges(state, hasFocus, ranges).map(([a, b]) => hiddenMark.range(a, b)));
}

/** How hidden marks follow updates: the blocks the tree changed, and the lines the caret left and reached. */
export const syntaxHidingMapping: MappedOptions = {
  alsoRedo: (tr, shown) => [...syntaxTreeRedo(tr, shown), ...selectionLinesRedo(tr)],
  followSelection: true,
  followTree: true,
};

/** Hides Markdown marks away from the active lines; gaining or losing focus changes them all. */
export const syntaxHiding = mappedDecorationPlugin(
  (state, ranges, view) => buildHiddenSyntax(state, ranges, view.hasFocus),
  syntaxHidingMapping,
  (u) => u.focusChanged,
);

/** Opens Markdown links on Ctrl or Cmd with a click, and on a plain click away from the caret's lines. */
export const linkClicks = EditorView.domEventHandlers({
  click(event, view) {
    const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
    if (pos == null) return false;
    const url = findLinkUrl(view, pos);
    if (!url) return false;
    const clickedLine = view.state.doc.lineAt(pos).number;
    const onActive = activeLines(view.state, true).has(clickedLine);
    if (onActive && view.hasFocus && !event.metaKey && !event.ctrlKey) return false;
    if (!openLinkFrom(view, url)) return false;
    event.preventDefault();
    return true;
  },
});

const CHECK_MARK =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' fill='none' stroke='white' stroke-width='2.5' stroke-linecap='round' stroke-linejoin='round'%3E%3Cpath d='m3.5 8.5 3 3 6-7'/%3E%3C/svg%3E\")";

const livePreviewTheme = EditorView.baseTheme({
  ".cm-task-checkbox": {
    display: "inline-flex",
    alignItems: "center",
    justifyContent: "center",
    verticalAlign: "middle",
    marginRight: "4px",
    position: "relative",
    top: "-1px",
  },
  ".cm-task-checkbox-input": {
    appearance: "none",
    WebkitAppearance: "none",
    width: "16px",
    height: "16px",
    margin: "0",
    // A control's edge needs 3:1 on the page: the muted text colour, not a divider's.
    border: "1.5px solid var(--qm-fg-muted)",
    borderRadius: "4px",
    cursor: "pointer",
    transition: "all 150ms ease",
    background: "transparent",
    flexShrink: "0",
  },
  ".cm-task-checkbox-input:hover": {
    borderColor: "var(--qm-accent-primary)",
    background: "var(--qm-accent-subtle)",
  },
  ".cm-task-checkbox-input:checked": {
    background: `var(--qm-accent-primary) ${CHECK_MARK} center / 12px no-repeat`,
    borderColor: "var(--qm-accent-primary)",
  },
  ".cm-link": { cursor: "pointer" },
  // No overflow clip: its content is zero-sized and invisible already, and
  // every clipping box in view costs each frame's paint while typing.
  ".cm-syntax-hidden": {
    display: "inline-block",
    width: "0",
    fontSize: "0 !important",
    lineHeight: "0",
    color: "transparent",
    opacity: "0",
    verticalAlign: "baseline",
  },
});

/** The slot of prose mode: task boxes and hidden marks while on, plain Markdown source while off. */
export const proseModeCompartment = new Compartment();

function proseMode(on: boolean): Extension {
  return on ? [taskCheckboxes, syntaxHiding] : [];
}

/**
 * Live preview: task boxes, link clicks, hidden marks away from the caret, and their styling.
 * With `prose` false the marks show on every line, as plain source (`setProseMode` switches).
 */
export function livePreview(prose = true): Extension[] {
  return [proseModeCompartment.of(proseMode(prose)), linkClicks, livePreviewTheme];
}

/** Switches prose mode in an open editor (a loaded document starts with the editor's first choice again). */
export function setProseMode(view: EditorView, on: boolean): void {
  const current = proseModeCompartment.get(view.state);
  if (current === undefined || (Array.isArray(current) && current.length > 0) === on) return;
  view.dispatch({ effects: proseModeCompartment.reconfigure(proseMode(on)) });
}
