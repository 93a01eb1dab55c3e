// Where a note's text is code or markup rather than prose, as the editor's own Markdown parser
// sees it: rewrites and tag readers look only at the rest.
import { GFM, parser } from "@lezer/markdown";

/** The editor's Markdown: CommonMark with the GitHub extensions (tables, task lists, strikethrough, autolinks). */
const markdownParser = parser.configure(GFM);

/** A stretch of the text, `from` inclusive, `to` exclusive. */
export interface Span {
  from: number;
  to: number;
}

/** What the syntax tree marks as not prose. */
export interface MarkupSpans {
  /** Inline code spans. */
  inlineCode: Span[];
  /** Fenced and indented code blocks. */
  codeBlocks: Span[];
  /** HTML tags with their attributes, HTML comments and processing instructions; the text between tags is prose. */
  html: Span[];
  /** Backslash escapes ("\#" is a hash, not a tag). */
  escapes: Span[];
}

const HTML_NODES = new Set(["HTMLTag", "Comment", "CommentBlock", "ProcessingInstruction", "ProcessingInstructionBlock"]);

/** The code, HTML and escapes of a Markdown text, each list in text order. */
export function markupSpans(text: string): MarkupSpans {
  const spans: MarkupSpans = { inlineCode: [], codeBlocks: [], html: [], escapes: [] };
  // Nothing below can open without one of these characters.
  if (!/[`~<\\]|^(?: {4}|\t)/m.test(text)) return spans;
  markdownParser.parse(text).iterate({
    enter(node) {
      const span = { from: node.from, to: node.to };
      switch (node.name) {
        case "InlineCode":
          spans.inlineCode.push(span);
          return false;
        case "FencedCode":
        case "CodeBlock":
          spans.codeBlocks.push(span);
          return false;
        case "HTMLBlock":
          // A block of HTML holds prose between its tags: only the tags are markup.
          for (const m of text.slice(node.from, node.to).matchAll(/<[^<>]*>/g)) {
            spans.html.push({ from: node.from + m.index, to: node.from + m.index + m[0].length });
          }
          return false;
        case "Escape":
          spans.escapes.push(span);
          return false;
      }
      if (HTML_NODES.has(node.name)) {
        spans.html.push(span);
        return false;
      }
      return undefined;
    },
  });
  return spans;
}

/**
 * The text with every span's characters but line feeds replaced by `fill`, so that positions and
 * lines stay where they were and nothing inside a span can match a search over the rest.
 */
export function maskSpans(text: string, spans: readonly Span[], fill: string): string {
  if (spans.length === 0) return text;
  const sorted = isSorted(spans) ? spans : [...spans].sort((a, b) => a.from - b.from);
  const out: string[] = [];
  let pos = 0;
  for (const { from, to } of sorted) {
    if (to <= pos) continue;
    const start = Math.max(from, pos);
    const line = text.indexOf("\n", start);
    out.push(text.slice(pos, start), line < 0 || line >= to ? fill.repeat(to - start) : text.slice(start, to).replace(/[^\n]/g, fill));
    pos = to;
  }
  out.push(text.slice(pos));
  return out.join("");
}

function isSorted(spans: readonly Span[]): boolean {
  for (let i = 1; i < spans.length; i++) if (spans[i].from < spans[i - 1].from) return false;
  return true;
}

/** Every span of code, HTML markup and escapes, as a tag reader skips them. */
export function nonProseSpans({ inlineCode, codeBlocks, html, escapes }: MarkupSpans): Span[] {
  return [...inlineCode, ...codeBlocks, ...html, ...escapes];
}

/** The text's inline code spans and code blocks. */
export function codeSpans(text: string): Span[] {
  const { inlineCode, codeBlocks } = markupSpans(text);
  return [...inlineCode, ...codeBlocks];
}
