import { LanguageDescription, syntaxTree } from "@codemirror/language";
import { languages } from "@codemirror/language-data";
import { classHighlighter, highlightTree, tagHighlighter, tags } from "@lezer/highlight";
import { beforeAll, describe, expect, it } from "vitest";
import { createEditor } from "./create-editor";
import { markdownHighlightStyle } from "./markdown-styling";
import { parseFully } from "./test-support";
import { highlightTreeRange } from "./viewport-highlighting";

// Every kind of node the note editor highlights: nested and inherited styles,
// fenced code in a grammar, inline and block HTML (an overlay), a table.
const BLOCK = [
  "# Title with *emphasis*",
  "",
  "Text with **bold _nested_ words**, ~~struck~~, `code`, [a link](https://example.com \"title\") and <b>html</b>.",
  "",
  "- item one",
  "  1. nested [[Wiki]]",
  "- [x] done",
  "",
  "> quoted **strong**",
  "",
  "```js",
  "const answer = 'forty' + 2; // comment",
  "```",
  "",
  "<div>",
  "block <i>html</i>",
  "</div>",
  "",
  "| a | b |",
  "| - | - |",
  "| *c* | `d` |",
  "",
].join("\n");
const DOC = BLOCK.repeat(6);

const highlighters = [markdownHighlightStyle, classHighlighter, tagHighlighter([{ tag: tags.link, class: "x-link" }])];

function spans(run: (put: (from: number, to: number, cls: string) => void) => void): string[] {
  const out: string[] = [];
  run((from, to, cls) => out.push(`${from}-${to}:${cls}`));
  return out;
}

beforeAll(async () => {
  await LanguageDescription.matchLanguageName(languages, "js")!.load();
});

describe("highlightTreeRange", () => {
  it("gives the same spans as the stock highlighter for any range", () => {
    const parent = document.createElement("div");
    const view = createEditor({ parent, content: DOC });
    // Parsed as a whole, the note counts as in view, so all its fenced code gets its grammar.
    parseFully(view.state);
    const tree = syntaxTree(view.state.update({}).state);
    view.destroy();
    expect(tree.length).toBe(DOC.length);
    const all = spans((put) => highlightTree(tree, highlighters, put));
    expect(all.some((s) => s.endsWith("tok-keyword"))).toBe(true);
    expect(all.some((s) => s.includes("tok-link"))).toBe(true);
    // Ranges that start and end anywhere: inside nodes, between blocks, at the ends.
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % (DOC.length + 1);
    const ranges: [number, number][] = [[0, DOC.length], [0, 0], [DOC.length, DOC.length]];
    for (let i = 0; i < 60; i++) {
      const [a, b] = [next(), next()];
      ranges.push([Math.min(a, b), Math.max(a, b)]);
    }
    for (const [from, to] of ranges) {
      expect(spans((put) => highlightTreeRange(tree, highlighters, put, from, to)), `range ${from}-${to}`).toEqual(
        spans((put) => highlightTree(tree, highlighters, put, from, to)),
      );
    }
  });
});
