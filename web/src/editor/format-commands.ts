import { EditorSelection } from "@codemirror/state";
import type { EditorView, KeyBinding } from "@codemirror/view";
import { insertImageFile } from "./image-insert";

// Every command acts on the main selection and on the line that holds its
// start, and makes its change in a single transaction. Each returns true so a
// keymap reports the key as handled.

const BULLET_PREFIX = /^(\s*)[-*+]\s/;
const NUMBERED_PREFIX = /^(\s*)\d+\.\s/;
const HEADING_MARKER = /^(#{1,6})\s/;
const OPEN_TASK = /^(\s*)- \[ \] /;
const DONE_TASK = /^(\s*)- \[x\] /;

/** Placeholder label of a link made from an empty selection. */
const LINK_TEXT_PLACEHOLDER = "text";
/** Placeholder address that `insertLink` selects for the user to overwrite. */
const LINK_URL_PLACEHOLDER = "url";

/** The table `insertTable` writes; the caret lands between the two spaces of the first body cell. */
const TABLE_TEXT = "| Column 1 | Column 2 |\n| --- | --- |\n|  |  |\n";
const TABLE_CARET_OFFSET = 40;

// Read-only editors (template previews) take no formatting either.
const locked = (view: EditorView) => view.state.readOnly;

function mainLine(view: EditorView) {
  const { from } = view.state.selection.main;
  return view.state.doc.lineAt(from);
}

/**
 * Wraps the selection in the markers, or unwraps it when the markers already
 * touch it on both sides; with an empty selection it inserts both markers and
 * puts the caret between them.
 */
export function toggleWrap(view: EditorView, open: string, close: string = open): boolean {
  if (locked(view)) return false;
  const { state } = view;
  const { from, to } = state.selection.main;
  const before = state.sliceDoc(Math.max(0, from - open.length), from);
  const after = state.sliceDoc(to, Math.min(state.doc.length, to + close.length));
  if (from >= open.length && before === open && after === close) {
    view.dispatch({
      changes: [
        { from: from - open.length, to: from },
        { from: to, to: to + close.length },
      ],
      selection: EditorSelection.range(from - open.length, to - open.length),
      userEvent: "input.format",
    });
    return true;
  }
  if (from === to) {
    view.dispatch({
      changes: { from, insert: open + close },
      selection: EditorSelection.cursor(from + open.length),
      userEvent: "input.format",
    });
    return true;
  }
  view.dispatch({
    changes: { from, to, insert: open + state.sliceDoc(from, to) + close },
    selection: EditorSelection.range(from + open.length, to + open.length),
    userEvent: "input.format",
  });
  return true;
}

/** Turns the selection into a Markdown link and selects the placeholder address. */
export function insertLink(view: EditorView): boolean {
  if (locked(view)) return false;
  const { from, to } = view.state.selection.main;
  const label = from === to ? LINK_TEXT_PLACEHOLDER : view.state.sliceDoc(from, to);
  const insert = `[${label}](${LINK_URL_PLACEHOLDER})`;
  const urlStart = from + label.length + 3;
  view.dispatch({
    changes: { from, to, insert },
    selection: EditorSelection.range(urlStart, urlStart + LINK_URL_PLACEHOLDER.length),
    userEvent: "input.format",
  });
  return true;
}

/** Sets, changes or removes the ATX heading marker of the caret line. */
export function toggleHeading(view: EditorView, level: number): boolean {
  if (!Number.isInteger(level) || level < 1 || level > 6) {
    throw new RangeError(`Invalid heading level ${level}`);
  }
  if (locked(view)) return false;
  const line = mainLine(view);
  const marker = HEADING_MARKER.exec(line.text);
  const hashes = "#".repeat(level) + " ";
  if (marker && marker[1].length === level) {
    view.dispatch({
      changes: { from: line.from, to: line.from + marker[0].length },
      selection: EditorSelection.cursor(line.from),
      userEvent: "input.format",
    });
  } else if (marker) {
    view.dispatch({
      changes: { from: line.from, to: line.from + marker[0].length, insert: hashes },
      selection: EditorSelection.cursor(line.from + hashes.length),
      userEvent: "input.format",
    });
  } else {
    view.dispatch({
      changes: { from: line.from, insert: hashes },
      selection: EditorSelection.cursor(line.from + hashes.length),
      userEvent: "input.format",
    });
  }
  return true;
}

/** Makes the caret line a bullet ("-") or numbered ("1.") item, or plain text when it already is one. */
export function toggleList(view: EditorView, marker: "-" | "1."): boolean {
  if (locked(view)) return false;
  const line = mainLine(view);
  const caret = view.state.selection.main.head;
  const bullet = BULLET_PREFIX.exec(line.text);
  const numbered = NUMBERED_PREFIX.exec(line.text);
  if (marker === "-" && bullet) {
    const len = bullet[0].length;
    view.dispatch({
      changes: { from: line.from, to: line.from + len },
      selection: EditorSelection.cursor(Math.max(line.from, caret - len)),
      userEvent: "input.format",
    });
    return true;
  }
  if (marker === "1." && numbered) {
    view.dispatch({
      changes: { from: line.from, to: line.from + numbered[0].length },
      selection: EditorSelection.cursor(line.from),
      userEvent: "input.format",
    });
    return true;
  }
  const prefix = bullet ?? numbered;
  const indent = prefix ? prefix[1] : /^\s*/.exec(line.text)![0];
  const rest = prefix ? line.text.slice(prefix[0].length) : line.text.slice(indent.length);
  const text = `${indent}${marker} ${rest}`;
  view.dispatch({
    changes: { from: line.from, to: line.to, insert: text },
    selection: EditorSelection.cursor(line.from + text.length),
    userEvent: "input.format",
  });
  return true;
}

/** Cycles the caret line through plain text, open task and done task. */
export function toggleTask(view: EditorView): boolean {
  if (locked(view)) return false;
  const line = mainLine(view);
  const open = OPEN_TASK.exec(line.text);
  if (open) {
    const at = line.from + open[1].length;
    // The caret keeps its place: the replacement has the same length.
    view.dispatch({
      changes: { from: at, to: at + 6, insert: "- [x] " },
      selection: view.state.selection,
      userEvent: "input.format",
    });
    return true;
  }
  const done = DONE_TASK.exec(line.text);
  if (done) {
    view.dispatch({
      changes: { from: line.from, to: line.from + done[0].length },
      selection: EditorSelection.cursor(line.from),
      userEvent: "input.format",
    });
    return true;
  }
  const prefix = BULLET_PREFIX.exec(line.text) ?? NUMBERED_PREFIX.exec(line.text);
  const indent = prefix ? prefix[1] : /^\s*/.exec(line.text)![0];
  const rest = (prefix ? line.text.slice(prefix[0].length) : line.text).replace(/^\s+/, "");
  const text = `${indent}- [ ] ${rest}`;
  view.dispatch({
    changes: { from: line.from, to: line.to, insert: text },
    selection: EditorSelection.cursor(line.from + text.length),
    userEvent: "input.format",
  });
  return true;
}

/** Adds or removes "> " at the first column of the caret line. */
export function toggleBlockquote(view: EditorView): boolean {
  if (locked(view)) return false;
  const line = mainLine(view);
  const caret = view.state.selection.main.head;
  if (line.text.startsWith("> ")) {
    view.dispatch({
      changes: { from: line.from, to: line.from + 2 },
      selection: EditorSelection.cursor(Math.max(line.from, caret - 2)),
      userEvent: "input.format",
    });
  } else {
    view.dispatch({
      changes: { from: line.from, insert: "> " },
      selection: EditorSelection.cursor(caret + 2),
      userEvent: "input.format",
    });
  }
  return true;
}

/** True when the line holding the start of the main selection begins with optional whitespace and "|". */
export function isInTable(view: EditorView): boolean {
  return /^\s*\|/.test(mainLine(view).text);
}

/** Inserts a two-column table at the caret, unless the caret is already in a table. */
export function insertTable(view: EditorView): boolean {
  if (locked(view)) return false;
  if (isInTable(view)) return true;
  const line = mainLine(view);
  const at = view.state.selection.main.from;
  const lead = line.text.trim() === "" ? "" : "\n\n";
  view.dispatch({
    changes: { from: at, insert: lead + TABLE_TEXT },
    selection: EditorSelection.cursor(at + lead.length + TABLE_CARET_OFFSET),
    userEvent: "input.format",
  });
  return true;
}

/** Opens the system's file chooser for an image and inserts the picked file at the caret. */
export function pickImageFile(view: EditorView): boolean {
  if (locked(view)) return false;
  const input = document.createElement("input");
  input.type = "file";
  input.accept = "image/*";
  input.style.display = "none";
  const done = () => input.remove();
  input.addEventListener("change", () => {
    const file = input.files?.[0];
    done();
    if (file) void insertImageFile(view, file);
  });
  input.addEventListener("cancel", done);
  document.body.appendChild(input);
  input.click();
  return true;
}

/** The editor's own formatting keys; installed ahead of the standard keys so they win. */
export const markdownFormatKeymap: readonly KeyBinding[] = [
  { key: "Mod-b", run: (v) => toggleWrap(v, "**") },
  { key: "Mod-i", run: (v) => toggleWrap(v, "*") },
  { key: "Mod-Shift-x", run: (v) => toggleWrap(v, "~~") },
  { key: "Mod-e", run: (v) => toggleWrap(v, "`") },
  { key: "Mod-Shift-h", run: (v) => toggleWrap(v, "==") },
  { key: "Mod-k", run: insertLink },
];
