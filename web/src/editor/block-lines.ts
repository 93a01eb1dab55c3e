import type { EditorState, Range } from "@codemirror/state";
import { Decoration, WidgetType, type DecorationSet } from "@codemirror/view";
import { mappedDecorationPlugin, treeMapping, walkSyntaxIn, type DocRanges } from "./visible-decorations";

/** The language badge drawn at the end of a fenced code block's opening line. */
export class CodeBlockLangWidget extends WidgetType {
  constructor(readonly lang: string) {
    super();
  }
  eq(other: CodeBlockLangWidget) {
    return other.lang === this.lang;
  }
  toDOM() {
    const span = document.createElement("span");
    span.className = "cm-codeblock-lang";
    span.textContent = this.lang;
    return span;
  }
  ignoreEvent() {
    return true;
  }
}

const FENCE_LANG = /^\s*`{3,}(\w+)/;
const HEADING_NODE = /^ATXHeading([1-6])$/;

/** The language word of a fenced block's opening line: the word characters right after the backticks. */
export function fenceLanguage(openingLine: string): string | null {
  return FENCE_LANG.exec(openingLine)?.[1] ?? null;
}

/**
 * Line classes and code badges for the parts of the document in `ranges`.
 * Only the given ranges are walked so that typing in a long note stays cheap;
 * lines outside them are not drawn anyway.
 */
export function buildBlockDecorations(state: EditorState, ranges: DocRanges): DecorationSet {
  const doc = state.doc;
  const seen = new Set<string>();
  const out: Range<Decoration>[] = [];
  const lineClass = (pos: number, cls: string) => {
    const key = `${pos}:${cls}`;
    if (seen.has(key)) return;
    seen.add(key);
    out.push(Decoration.line({ class: cls }).range(pos));
  };
  const eachLine = (from: number, to: number, clipFrom: number, clipTo: number, fn: (lineFrom: number, lineNo: number) => void) => {
    const first = doc.lineAt(Math.max(from, clipFrom)).number;
    const last = doc.lineAt(Math.min(to, clipTo)).number;
    for (let n = first; n <= last; n++) fn(doc.line(n).from, n);
  };
  walkSyntaxIn(state, ranges, (node, { from, to }) => {
    const name = node.name;
    const heading = HEADING_NODE.exec(name);
    if (heading) {
      lineClass(doc.lineAt(node.from).from, `cm-heading-${heading[1]}`);
      return false;
    }
    if (name === "Blockquote") {
      eachLine(node.from, node.to, from, to, (lineFrom) => lineClass(lineFrom, "cm-blockquote-line"));
      return true;
    }
    if (name === "HorizontalRule") {
      lineClass(doc.lineAt(node.from).from, "cm-hr-line");
      return false;
    }
    if (name === "FencedCode") {
      const open = doc.lineAt(node.from);
      const close = doc.lineAt(node.to);
      if (open.number === close.number) {
        lineClass(open.from, "cm-codeblock cm-codeblock-first cm-codeblock-last");
        return false;
      }
      eachLine(node.from, node.to, from, to, (lineFrom, n) => {
        const cls =
          n === open.number ? "cm-codeblock cm-codeblock-first" : n === close.number ? "cm-codeblock cm-codeblock-last" : "cm-codeblock";
        lineClass(lineFrom, cls);
      });
      const lang = fenceLanguage(open.text);
      if (lang && open.to >= from && open.from <= to && !seen.has(`badge:${open.from}`)) {
        seen.add(`badge:${open.from}`);
        out.push(Decoration.widget({ widget: new CodeBlockLangWidget(lang), side: 1 }).range(open.to));
      }
      return false;
    }
    // Inline content holds no block structure.
    if (name === "Paragraph" || name === "Table" || name === "HTMLBlock" || name === "CodeBlock") return false;
    return true;
  });
  return Decoration.set(out, true);
}

/** Heading, blockquote, rule and fenced-code line classes, with the code block's language badge. */
export const blockLineDecorations = mappedDecorationPlugin(buildBlockDecorations, treeMapping);
