import type { MarkdownConfig } from "@lezer/markdown";

/**
 * How much text a top-level paragraph gathers before its next line starts another one. Far
 * beyond any paragraph of prose (about 1,500 words), and small enough that reading one takes a
 * few milliseconds.
 */
export const LONG_PARAGRAPH_CHARS = 8192;

// A line that could underline the paragraph as a heading, or continue a table: left to the grammar.
const SETEXT_UNDERLINE = /^[ \t]*(=+|-+)[ \t]*$/;

/**
 * Parser extension that cuts a very long top-level paragraph (an imported log of plain lines, one
 * entry each, several megabytes) into paragraphs of about `LONG_PARAGRAPH_CHARS` at line breaks.
 * The grammar reads a paragraph's inline Markdown in one step that nothing can interrupt, and
 * reads it again whole after every change to it: a 5 MB paragraph held the page for seconds at
 * opening and at every key. Cut, each piece is read on its own and a key rereads only its piece.
 * Only inline Markdown that runs across a cut (emphasis over two lines) is read differently, and
 * a heading underline ("---" or "===") under such a paragraph heads its last piece alone, never
 * turning into a rule; quotes, lists and tables are never cut.
 */
export const longParagraphs: MarkdownConfig = {
  parseBlock: [
    {
      name: "LongParagraph",
      endLeaf(cx, line, leaf) {
        if (leaf.content.length < LONG_PARAGRAPH_CHARS || cx.parentType().name !== "Document") return false;
        const text = line.text.slice(line.pos);
        return !text.includes("|") && !SETEXT_UNDERLINE.test(text);
      },
    },
  ],
};
