import type { Range, Text } from "@codemirror/state";
import { Decoration, type DecorationSet } from "@codemirror/view";
import { forEachLineOnce, mappedDecorationPlugin, type DocRanges } from "./visible-decorations";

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
export function buildHighlightDecorations(doc: Text, ranges: DocRanges): DecorationSet {
  const out: Range<Decoration>[] = [];
  forEachLineOnce(doc, ranges, (line) => {
    if (!line.text.includes("==")) return;
    for (const [open, close] of findHighlightSpans(line.text)) {
      const a = line.from + open;
      const b = line.from + close;
      out.push(markerMark.range(a, a + 2));
      if (b > a + 2) out.push(highlightMark.range(a + 2, b));
      out.push(markerMark.range(b, b + 2));
    }
  });
  return Decoration.set(out, true);
}

/** Marks `==highlighted==` text and dims its markers. */
export const highlightMarks = mappedDecorationPlugin((state, ranges) => buildHighlightDecorations(state.doc, ranges));
