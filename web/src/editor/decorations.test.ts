import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { EditorSelection, EditorState } from "@codemirror/state";
import type { DecorationSet } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { parseFully } from "./test-support";
import { buildBlockDecorations, CodeBlockLangWidget } from "./block-lines";
import { buildHighlightDecorations, findHighlightSpans } from "./highlight-marks";
import { hiddenSyntaxRanges } from "./live-preview";
import { buildAutoLinkDecorations } from "./links";

function stateOf(text: string, caret = text.length) {
  const state = EditorState.create({
    doc: text,
    selection: EditorSelection.cursor(caret),
    extensions: markdown({ base: markdownLanguage }),
  });
  parseFully(state);
  // The state keeps the tree it was created with; an empty transaction takes the finished one.
  return state.update({}).state;
}
const whole = (s: EditorState) => [{ from: 0, to: s.doc.length }];

/** Line classes by line number, and widgets as "badge:<lang>@<line>". */
function describeBlocks(state: EditorState, set: DecorationSet): string[] {
  const out: string[] = [];
  set.between(0, state.doc.length, (from, _to, deco) => {
    const line = state.doc.lineAt(from).number;
    if (deco.spec.widget instanceof CodeBlockLangWidget) out.push(`badge:${deco.spec.widget.lang}@${line}`);
    else out.push(`${line}:${deco.spec.class}`);
  });
  return out;
}

describe("block line classes", () => {
  it.each([
    ["# A\n## B\n###### F", ["1:cm-heading-1", "2:cm-heading-2", "3:cm-heading-6"]],
    ["Setext\n===", []],
    ["> a\n> b\n\nc", ["1:cm-blockquote-line", "2:cm-blockquote-line"]],
    ["a\n\n---\n", ["3:cm-hr-line"]],
    [
      "```js\nx\ny\n```",
      ["1:cm-codeblock cm-codeblock-first", "badge:js@1", "2:cm-codeblock", "3:cm-codeblock", "4:cm-codeblock cm-codeblock-last"],
    ],
    ["```x-yaml\nk: v\n```", ["1:cm-codeblock cm-codeblock-first", "badge:x@1", "2:cm-codeblock", "3:cm-codeblock cm-codeblock-last"]],
    ["~~~yaml\nk\n~~~", ["1:cm-codeblock cm-codeblock-first", "2:cm-codeblock", "3:cm-codeblock cm-codeblock-last"]],
    ["x\n```js", ["2:cm-codeblock cm-codeblock-first cm-codeblock-last"]],
    ["    indented code", []],
  ])("%j", (text, expected) => {
    const state = stateOf(text);
    expect(describeBlocks(state, buildBlockDecorations(state, whole(state)))).toEqual(expected);
  });

  it("classes only the lines of the given ranges", () => {
    const text = "> q1\n> q2\n> q3\n> q4";
    const state = stateOf(text);
    const line3 = state.doc.line(3);
    const set = buildBlockDecorations(state, [{ from: line3.from, to: line3.to }]);
    expect(describeBlocks(state, set)).toEqual(["3:cm-blockquote-line"]);
  });
});

describe("highlight marks", () => {
  it.each([
    ["a ==b== c ==d", [[2, 5]]],
    ["====", [[0, 2]]],
    ["==a== ==b==", [[0, 3], [6, 9]]],
    ["no marks = here", []],
  ])("spans of %j", (line, spans) => {
    expect(findHighlightSpans(line)).toEqual(spans);
  });

  it("marks the markers and the text between, skipping an empty middle", () => {
    const state = stateOf("x\n==hi== and ====");
    const marks: string[] = [];
    buildHighlightDecorations(state.doc, whole(state)).between(0, state.doc.length, (from, to, d) => {
      marks.push(`${d.spec.class}:${state.doc.sliceString(from, to)}`);
    });
    expect(marks).toEqual([
      "cm-highlight-marker:==",
      "cm-highlight:hi",
      "cm-highlight-marker:==",
      "cm-highlight-marker:==",
      "cm-highlight-marker:==",
    ]);
  });
});

/** The text as a reader sees it with the hidden ranges taken out. */
function shown(text: string, caretLine: number | null): string {
  const state0 = stateOf(text);
  const caret = caretLine == null ? 0 : state0.doc.line(caretLine).from;
  const state = stateOf(text, caret);
  const ranges = hiddenSyntaxRanges(state, caretLine != null, whole(state));
  let out = "";
  let at = 0;
  for (const [from, to] of ranges) {
    if (from > at) out += text.slice(at, from);
    at = Math.max(at, to);
  }
  return out + text.slice(at);
}

describe("syntax hiding", () => {
  it.each<[string, string, number | null, string]>([
    ["heading away from the caret", "x\n# Title", 1, "x\nTitle"],
    ["heading on the caret line", "x\n# Title", 2, "x\n# Title"],
    ["closing heading run", "x\n# Title #", 1, "x\nTitle "],
    ["without focus every line is hidden", "# Title", null, "Title"],
    ["emphasis and strong", "**bold** and *it*\nx", 2, "bold and it\nx"],
    ["strikethrough and code", "~~s~~ `c`\nx", 2, "s c\nx"],
    ["link shows its text", "[text](http://a.b)\nx", 2, "text\nx"],
    ["image shows its alt text", "![alt](a.png)\nx", 2, "alt\nx"],
    ["plain address stays", "see http://a.b/c\nx", 2, "see http://a.b/c\nx"],
    ["angle-bracket address keeps the address", "<http://a.b>\nx", 2, "http://a.b\nx"],
    ["quote mark and its space", "> said\n\nx", 3, "said\n\nx"],
    ["list marks stay", "- item\n1. one\n\nx", 4, "- item\n1. one\n\nx"],
    ["task line keeps link brackets", "- [ ] see [docs](http://d.e)\nx", 2, "- [ ] see [docs]\nx"],
    ["fences hidden away from the caret", "```\ncode\n```\nx", 4, "\ncode\n\nx"],
    ["wiki link brackets are left to the wiki drawing", "[[Plan]]\nx", 2, "[[Plan]]\nx"],
  ])("%s", (_name, text, caretLine, expected) => {
    expect(shown(text, caretLine)).toBe(expected);
  });

  it("keeps every line of a multi-line selection active", () => {
    const text = "# A\n# B\n# C";
    const state = EditorState.create({
      doc: text,
      selection: EditorSelection.range(0, 5),
      extensions: markdown({ base: markdownLanguage }),
    });
    parseFully(state);
    const parsed = state.update({}).state; // takes up the tree parsed since creation
    const hidden = hiddenSyntaxRanges(parsed, true, whole(parsed)).map(([a]) => parsed.doc.lineAt(a).number);
    expect(hidden).toEqual([3]);
  });
});

describe("auto links", () => {
  const marks = (text: string) => {
    const state = stateOf(text);
    const out: string[] = [];
    buildAutoLinkDecorations(state, whole(state)).between(0, state.doc.length, (from, to, d) => {
      out.push(`${state.doc.sliceString(from, to)}=>${d.spec.attributes["data-url"]}`);
    });
    return out;
  };

  it.each<[string, string, string[]]>([
    ["cuts trailing punctuation", "Go to https://a.b/c. Or (https://x.y), now", ["https://a.b/c=>https://a.b/c"]],
    ["www gets https in its data-url", "at www.example.com!", ["www.example.com=>https://www.example.com"]],
    ["comma and close paren", "see http://a.b, and http://c.d)", ["http://a.b=>http://a.b", "http://c.d=>http://c.d"]],
    ["inside backticks", "`http://a.b` x", []],
    ["fence line", "```http://a.b", []],
    ["inside a fenced block", "```\nhttp://a.b\n```", []],
    ["four-space indent", "    http://a.b", []],
    ["link target", "[a](http://a.b) and ![i](http://c.d)", []],
    ["www inside a longer address is one link", "https://www.a.b", ["https://www.a.b=>https://www.a.b"]],
  ])("%s", (_name, text, expected) => {
    expect(marks(text)).toEqual(expected);
  });
});
