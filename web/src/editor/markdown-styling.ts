import { HighlightStyle } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { tagHighlighter, tags as t } from "@lezer/highlight";
import { blockLineDecorations } from "./block-lines";
import { highlightMarks } from "./highlight-marks";
import { listMarkTag } from "./markdown-tags";
import { viewportHighlighting } from "./viewport-highlighting";

const MONO = "var(--qm-font-mono), ui-monospace, SFMono-Regular, Menlo, monospace";
const SERIF = "var(--qm-font-serif), 'Georgia', 'Times New Roman', serif";

/** Token styling of Markdown and of the code-block grammars. */
export const markdownHighlightStyle = HighlightStyle.define([
  { tag: t.heading1, fontWeight: "700", letterSpacing: "-0.025em" },
  { tag: t.heading2, fontWeight: "650", letterSpacing: "-0.02em" },
  { tag: t.heading3, fontWeight: "600", letterSpacing: "-0.015em" },
  { tag: [t.heading4, t.heading5, t.heading6], fontWeight: "600" },
  { tag: t.emphasis, fontStyle: "italic" },
  { tag: t.strong, fontWeight: "700" },
  { tag: t.strikethrough, textDecoration: "line-through", color: "var(--qm-fg-muted)" },
  {
    tag: t.monospace,
    fontFamily: MONO,
    fontSize: "0.9em",
    background: "var(--qm-bg-tertiary)",
    padding: "2px 5px",
    borderRadius: "3px",
  },
  { tag: t.keyword, color: "var(--qm-code-keyword)" },
  { tag: t.definition(t.variableName), color: "var(--qm-code-definition)" },
  { tag: t.typeName, color: "var(--qm-code-type)" },
  { tag: t.string, color: "var(--qm-code-string)" },
  { tag: [t.number, t.bool], color: "var(--qm-code-number)" },
  { tag: t.comment, color: "var(--qm-code-comment)", fontStyle: "italic" },
  { tag: t.propertyName, color: "var(--qm-code-property)" },
  { tag: t.operator, color: "var(--qm-fg-secondary)" },
  { tag: t.punctuation, color: "var(--qm-fg-muted)" },
  {
    tag: t.link,
    color: "var(--qm-accent-primary)",
    textDecoration: "underline",
    textDecorationColor: "color-mix(in srgb, var(--qm-accent-primary) 40%, transparent)",
    textUnderlineOffset: "2px",
  },
  { tag: t.url, color: "var(--qm-fg-muted)", fontSize: "0.9em" },
  { tag: t.processingInstruction, color: "var(--qm-fg-muted)", opacity: "0.7", fontSize: "0.85em" },
  { tag: t.meta, color: "var(--qm-fg-muted)", opacity: "0.7" },
  { tag: t.quote, color: "var(--qm-fg-secondary)", fontStyle: "italic" },
  { tag: listMarkTag, color: "var(--qm-accent-primary)" },
]);

// Stable class names for the product style sheet, beside the generated ones.
const productClasses = tagHighlighter([
  { tag: t.processingInstruction, class: "cm-formatting" },
  { tag: t.link, class: "cm-link" },
  { tag: t.url, class: "cm-url" },
  { tag: t.monospace, class: "cm-monospace" },
  // Still a mark (it hides and fades like one), with a class of its own for its colour.
  { tag: listMarkTag, class: "cm-formatting cm-list-mark" },
]);

/** Root typography of every Markdown editor; the container's `--editor-` properties override it. */
export const markdownEditorTheme = EditorView.theme({
  "&": {
    fontFamily: `var(--editor-font, ${SERIF})`,
    fontSize: "var(--editor-font-size, 17px)",
    lineHeight: "var(--editor-line-height, 1.8)",
    letterSpacing: "0.01em",
  },
  ".cm-content": { fontFamily: `var(--editor-font, ${SERIF})` },
});

/** Line and mark classes set by the block and highlight decorations. */
export const markdownBaseTheme = EditorView.baseTheme({
  // Each line paints as a group of its own, which the browser keeps from the
  // frame before: a keystroke repaints its own line rather than every styled
  // span, cell and widget in view (a third of a frame's paint with many
  // tables). Nothing in a line blends with or tucks under another line.
  ".cm-line": { isolation: "isolate" },
  ".cm-heading-1": { fontSize: "1.75em", lineHeight: "1.3", paddingTop: "0.6em", paddingBottom: "0.2em" },
  ".cm-heading-2": { fontSize: "1.4em", lineHeight: "1.35", paddingTop: "0.5em", paddingBottom: "0.15em" },
  ".cm-heading-3": { fontSize: "1.15em", lineHeight: "1.4", paddingTop: "0.4em", paddingBottom: "0.1em" },
  ".cm-heading-4": { fontSize: "1.05em", lineHeight: "1.45" },
  ".cm-heading-5": { fontSize: "1em", lineHeight: "1.5" },
  ".cm-heading-6": { fontSize: "0.95em", lineHeight: "1.5", textTransform: "uppercase", letterSpacing: "0.05em" },
  ".cm-line.cm-blockquote-line": {
    borderLeft: "3px solid var(--qm-accent-primary)",
    paddingLeft: "16px",
    opacity: "0.85",
  },
  ".cm-line.cm-codeblock": {
    background: "var(--qm-bg-tertiary)",
    fontFamily: "var(--qm-font-mono), ui-monospace, monospace",
    fontSize: "0.88em",
    lineHeight: "1.6",
    paddingLeft: "16px",
    paddingRight: "16px",
    position: "relative",
  },
  ".cm-line.cm-codeblock-first": { borderTopLeftRadius: "8px", borderTopRightRadius: "8px", paddingTop: "12px" },
  ".cm-line.cm-codeblock-last": { borderBottomLeftRadius: "8px", borderBottomRightRadius: "8px", paddingBottom: "12px" },
  ".cm-codeblock-lang": {
    position: "absolute",
    right: "12px",
    top: "6px",
    fontSize: "10px",
    fontFamily: "var(--qm-font-sans), sans-serif",
    color: "var(--qm-fg-muted)",
    opacity: "0.6",
    textTransform: "uppercase",
    letterSpacing: "0.05em",
    fontWeight: "500",
    lineHeight: "1",
    pointerEvents: "none",
  },
  ".cm-highlight": {
    background: "color-mix(in srgb, var(--qm-accent-primary) 15%, transparent)",
    borderRadius: "2px",
    paddingTop: "1px",
    paddingBottom: "1px",
  },
  ".cm-highlight-marker": { opacity: "0.2", fontSize: "0.85em" },
  ".cm-line.cm-hr-line": { opacity: "0.3", textAlign: "center", position: "relative" },
  ".cm-line.cm-hr-line::after": {
    content: '""',
    position: "absolute",
    left: "0",
    right: "0",
    top: "50%",
    height: "1px",
    background: "var(--qm-border-default)",
  },
});

/** The Markdown look: typography, token colours, block line classes, highlight marks. */
export function markdownStyling(): Extension[] {
  return [
    markdownEditorTheme,
    viewportHighlighting(markdownHighlightStyle, productClasses),
    blockLineDecorations,
    highlightMarks,
    markdownBaseTheme,
  ];
}
