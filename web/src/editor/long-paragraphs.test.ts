import { ensureSyntaxTree } from "@codemirror/language";
import type { Tree } from "@lezer/common";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { LONG_PARAGRAPH_CHARS } from "./long-paragraphs";
import { mountEditor } from "./test-support";

let view: EditorView | undefined;
afterEach(() => {
  view?.destroy();
  view = undefined;
});

/** The whole tree of the editor's text. */
function tree(v: EditorView): Tree {
  const whole = ensureSyntaxTree(v.state, v.state.doc.length, 10_000);
  if (!whole) throw new Error("the syntax tree never completed");
  return whole;
}

/** The top-level blocks of `text` as the editor parses it: name and first line number. */
function blocks(text: string): { name: string; lines: number; chars: number }[] {
  view = mountEditor(text + "‸");
  const doc = view.state.doc;
  const out: { name: string; lines: number; chars: number }[] = [];
  const top = tree(view).topNode;
  for (let node = top.firstChild; node; node = node.nextSibling) {
    const line = doc.lineAt(node.from).number;
    out.push({ name: node.name, lines: doc.lineAt(node.to).number - line + 1, chars: node.to - node.from });
  }
  return out;
}

// An imported log: plain lines, one entry each, with a tag and a wiki link.
const logLine = (i: number) => `Entry ${i}: walked the north field #birds see [[Target ${i % 10}]]`;
const log = (n: number) => Array.from({ length: n }, (_, i) => logLine(i)).join("\n");
const linesFor = (chars: number) => Math.ceil(chars / (logLine(100).length + 1));

describe("a very long paragraph", () => {
  it("is read as pieces of about the limit, cut at line breaks, every line in one", () => {
    const n = linesFor(LONG_PARAGRAPH_CHARS * 3.5);
    const found = blocks(log(n));
    expect(found.length).toBe(4);
    expect(found.every((b) => b.name === "Paragraph")).toBe(true);
    expect(found.reduce((sum, b) => sum + b.lines, 0)).toBe(n);
    // Each piece but the last ends at the first line break past the limit.
    for (const b of found.slice(0, -1)) {
      expect(b.chars).toBeGreaterThanOrEqual(LONG_PARAGRAPH_CHARS);
      expect(b.chars).toBeLessThan(LONG_PARAGRAPH_CHARS + logLine(n).length + 1);
    }
  });

  it("keeps its wiki links and tags whole at every cut", () => {
    view = mountEditor(log(linesFor(LONG_PARAGRAPH_CHARS * 2.5)) + "‸");
    const links: string[] = [];
    tree(view).iterate({
      enter: (node) => {
        if (node.name === "Link") links.push(view!.state.doc.sliceString(node.from, node.to));
      },
    });
    expect(links.length).toBe(linesFor(LONG_PARAGRAPH_CHARS * 2.5));
    expect(links.every((l) => /^\[Target \d\]$/.test(l))).toBe(true);
  });

  it.each([
    ["a paragraph under the limit", log(linesFor(LONG_PARAGRAPH_CHARS) - 2), ["Paragraph"]],
    ["a long table", ["| a | b |", "| --- | --- |", ...Array.from({ length: linesFor(LONG_PARAGRAPH_CHARS * 2) }, (_, i) => `| ${logLine(i)} | x |`)].join("\n"), ["Table"]],
    ["a long quote", log(linesFor(LONG_PARAGRAPH_CHARS * 2)).replace(/^/gm, "> "), ["Blockquote"]],
  ])("reads %s whole", (_name, text, names) => {
    expect(blocks(text).map((b) => b.name)).toEqual(names);
  });

  it.each(["---", "==="])("never cuts the underline %s off a paragraph just long enough to be cut", (underline) => {
    // The underline comes as the first line after the paragraph reached the limit.
    const lines: string[] = [];
    while (lines.join("\n").length < LONG_PARAGRAPH_CHARS) lines.push(logLine(lines.length));
    expect(blocks(`${lines.join("\n")}\n${underline}`).map((b) => b.name)).toEqual([underline === "---" ? "SetextHeading2" : "SetextHeading1"]);
  });
});
