import type { EditorView } from "@codemirror/view";
import {
  insertLink,
  insertTable,
  pickImageFile,
  toggleBlockquote,
  toggleHeading,
  toggleList,
  toggleTask,
  toggleWrap,
} from "./format-commands";
import { TOOLBAR_ICONS, type ToolbarIconKey } from "./toolbar-icons";

/** One entry of the format bar. */
export interface ToolbarAction {
  id: string;
  icon?: string;
  label: string;
  title: string;
  /** Keys as written by `shortcutText`, e.g. ["Mod", "Shift", "X"]. */
  shortcut?: readonly string[];
  group: boolean;
  action: (view: EditorView) => void;
  disabledInTable: boolean;
}

/** True where the platform name contains "Mac": there Mod is the Command key. */
export function isMacPlatform(platform: string = globalThis.navigator?.platform ?? ""): boolean {
  return platform.includes("Mac");
}

/** A shortcut as shown in tooltips: "⌘⇧X" on a Mac, "Ctrl+⇧X" elsewhere. */
export function shortcutText(keys: readonly string[], mac: boolean = isMacPlatform()): string {
  return keys
    .map((k) => (k === "Mod" ? (mac ? "⌘" : "Ctrl+") : k === "Shift" ? "⇧" : k.toUpperCase()))
    .join("");
}

/** The tooltip of a format bar button: the title, with the shortcut in parentheses when it has one. */
export function toolbarTooltip(entry: ToolbarAction, mac: boolean = isMacPlatform()): string {
  return entry.shortcut ? `${entry.title} (${shortcutText(entry.shortcut, mac)})` : entry.title;
}

const icon = (key: ToolbarIconKey) => TOOLBAR_ICONS[key];

// The heading, list, quote and task entries carry no shortcut: the editor
// binds none of those keys and the shell already takes Mod-1 and Mod-2.
/** The format bar's fifteen entries, in order. */
export const TOOLBAR_ACTIONS: readonly ToolbarAction[] = [
  { id: "h1", label: "H1", title: "Heading 1", group: false, action: (v) => toggleHeading(v, 1), disabledInTable: true },
  { id: "h2", label: "H2", title: "Heading 2", group: false, action: (v) => toggleHeading(v, 2), disabledInTable: true },
  { id: "h3", label: "H3", title: "Heading 3", group: false, action: (v) => toggleHeading(v, 3), disabledInTable: true },
  { id: "bold", icon: icon("bold"), label: "B", title: "Bold", shortcut: ["Mod", "B"], group: true, action: (v) => toggleWrap(v, "**"), disabledInTable: false },
  { id: "italic", icon: icon("italic"), label: "I", title: "Italic", shortcut: ["Mod", "I"], group: false, action: (v) => toggleWrap(v, "*"), disabledInTable: false },
  { id: "strikethrough", icon: icon("strikethrough"), label: "S", title: "Strikethrough", shortcut: ["Mod", "Shift", "X"], group: false, action: (v) => toggleWrap(v, "~~"), disabledInTable: false },
  { id: "bullet-list", icon: icon("bulletList"), label: "•", title: "Bullet list", group: true, action: (v) => toggleList(v, "-"), disabledInTable: true },
  { id: "ordered-list", icon: icon("orderedList"), label: "1.", title: "Numbered list", group: false, action: (v) => toggleList(v, "1."), disabledInTable: true },
  { id: "blockquote", icon: icon("blockquote"), label: ">", title: "Blockquote", group: false, action: toggleBlockquote, disabledInTable: true },
  { id: "task", icon: icon("task"), label: "☐", title: "Task checkbox", group: false, action: toggleTask, disabledInTable: true },
  { id: "table", icon: icon("table"), label: "⊞", title: "Insert table", group: true, action: insertTable, disabledInTable: true },
  { id: "code", icon: icon("code"), label: "</>", title: "Inline code", shortcut: ["Mod", "E"], group: false, action: (v) => toggleWrap(v, "`"), disabledInTable: false },
  { id: "highlight", icon: icon("highlight"), label: "H", title: "Highlight", shortcut: ["Mod", "Shift", "H"], group: false, action: (v) => toggleWrap(v, "=="), disabledInTable: false },
  { id: "link", icon: icon("link"), label: "Link", title: "Link", shortcut: ["Mod", "K"], group: false, action: insertLink, disabledInTable: false },
  { id: "image", icon: icon("image"), label: "Img", title: "Insert image", group: false, action: pickImageFile, disabledInTable: false },
];

/** One button of the floating selection bar. */
export interface SelectionBarAction {
  icon: ToolbarIconKey;
  title: string;
  shortcut: readonly string[];
  action: (view: EditorView) => void;
}

/** The selection bar's six buttons, in order. */
export const SELECTION_BAR_ACTIONS: readonly SelectionBarAction[] = [
  { icon: "bold", title: "Bold", shortcut: ["Mod", "B"], action: (v) => toggleWrap(v, "**") },
  { icon: "italic", title: "Italic", shortcut: ["Mod", "I"], action: (v) => toggleWrap(v, "*") },
  { icon: "strikethrough", title: "Strikethrough", shortcut: ["Mod", "Shift", "X"], action: (v) => toggleWrap(v, "~~") },
  { icon: "code", title: "Code", shortcut: ["Mod", "E"], action: (v) => toggleWrap(v, "`") },
  { icon: "highlight", title: "Highlight", shortcut: ["Mod", "Shift", "H"], action: (v) => toggleWrap(v, "==") },
  { icon: "link", title: "Link", shortcut: ["Mod", "K"], action: insertLink },
];

/** Runs a toolbar or selection-bar command and gives the focus back to the editor. */
export function runFromToolbar(view: EditorView, action: (view: EditorView) => void): void {
  action(view);
  view.focus();
}
