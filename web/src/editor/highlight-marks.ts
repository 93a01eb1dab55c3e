import type { Range, Text } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";

const markerMark = Decoration.mark({ class: "cm-highlight-marker" });
const highlightMark = Decoration.mark({ class: "cm-highlight" });

/** The `==text==` spans of one line, as [open, close] offsets of their marker pairs within the line. */
export function findHighlightSpans(line: string): [number, number][] {
  const spans: [number, number][] = [];
  let from = 0;
  for (;;) {
    const open = line.indexOf("==", from);
    if (open < 0) break;
    const close = line.indexOf("==", open + 2);
    if (close < 0) break;
    spans.push([open, close]);
    from = close + 2;
  }
  return spans;
}

/** Highlight decorations for the lines that the ranges touch. */
export function buildHighlightDecorations(doc: Text, ranges: readonly { from: number; to: number }[]): DecorationSet {
  const out: Range<Decoration>[] = [];
  let lastLine = 0;
  for (const { from, to } of ranges) {
    for (let n = Math.max(doc.lineAt(from).number, lastLine + 1); n <= doc.lineAt(to).number; n++) {
      lastLine = n;
      const line = doc.line(n);
      if (!line.text.includes("==")) continue;
      for (const [open, close] of findHighlightSpans(line.text)) {
        const a = line.from + open;
        const b = line.from + close;
        out.push(markerMark.range(a, a + 2));
        if (b > a + 2) out.push(highlightMark.range(a + 2, b));
        out.push(markerMark.range(b, b + 2));
      }
    }
  }
  return Decoration.set(out, true);
}

/** Marks `==highlighted==` text and dims its markers. */
export const highlightMarks = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = buildHighlightDecorations(view.state.doc, view.visibleRanges);
    }
    update(u: ViewUpdate) {
      if (u.docChanged || u.viewportChanged) {
        this.decorations = buildHighlightDecorations(u.state.doc, u.view.visibleRanges);
      }
    }
  },
  { decorations: (v) => v.decorations },
);
