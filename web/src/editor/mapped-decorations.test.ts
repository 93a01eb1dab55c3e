import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { LanguageDescription } from "@codemirror/language";
import { languages } from "@codemirror/language-data";
import { EditorState, type Text, type TransactionSpec } from "@codemirror/state";
import type { DecorationSet } from "@codemirror/view";
import { classHighlighter } from "@lezer/highlight";
import { beforeAll, describe, expect, it } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import { buildBlockDecorations } from "./block-lines";
import { codeLanguagesInView } from "./code-languages";
import { buildHighlightDecorations } from "./highlight-marks";
import { imagePreviewField, imagePreviews, type ImagePreviewWidget } from "./image-previews";
import { buildAutoLinkDecorations } from "./links";
import { buildHiddenSyntax, buildTaskBoxes, syntaxHidingMapping } from "./live-preview";
import { markdownHighlightStyle } from "./markdown-styling";
import { listMarkHighlighting } from "./markdown-tags";
import { buildTableDecorations, tableMapping } from "./table-decorations";
import { buildWikiLinkDecorations, wikiLinkMapping } from "./wiki-links";
import { buildHighlighting, highlightMapping } from "./viewport-highlighting";
import { treeMapping, updateMappedDecorations, wholeLines, type DocRanges, type MappedDecorations, type MappedOptions } from "./visible-decorations";

/** Every decoration as text: its range, its class and attributes, or its widget's fields. */
function describeSet(set: DecorationSet): string[] {
  const out: string[] = [];
  set.between(0, 1e9, (from, to, deco) => {
    const { widget, class: cls, attributes } = deco.spec as { widget?: object; class?: string; attributes?: object };
    const what = widget ? `${widget.constructor.name}${JSON.stringify(widget)}` : `${cls ?? ""}${attributes ? JSON.stringify(attributes) : ""}`;
    out.push(`${from}-${to} ${what}`);
  });
  return out;
}

/** The image previews as range, alt text, address and width. */
function imageList(state: EditorState): string[] {
  const out: string[] = [];
  state.field(imagePreviewField).between(0, state.doc.length, (from, to, deco) => {
    const w = deco.spec.widget as ImagePreviewWidget;
    out.push(`${from}-${to}:${w.alt}|${w.src}|${w.initialWidth ?? ""}`);
  });
  return out;
}

const builders: [string, (s: EditorState, r: DocRanges) => DecorationSet, MappedOptions][] = [
  ["highlight marks", (s, r) => buildHighlightDecorations(s.doc, r), {}],
  ["task boxes", buildTaskBoxes, {}],
  ["tables", buildTableDecorations, tableMapping],
  ["wiki links", (s, r) => buildWikiLinkDecorations(s, r), wikiLinkMapping],
  ["block lines and code languages", buildBlockDecorations, treeMapping],
  ["auto links", buildAutoLinkDecorations, treeMapping],
  ["hidden marks", (s, r) => buildHiddenSyntax(s, r, true), syntaxHidingMapping],
  ["syntax highlighting", (s, r) => buildHighlighting(s, r, [markdownHighlightStyle, classHighlighter]), highlightMapping],
];

// The note editor's Markdown: fenced code in its grammar (loaded before the
// tests, so fences get their inner trees), list marks with a tag of their own.
// "later" code is JavaScript whose grammar each test loads only once its first
// trees are built: the fence is then parsed anew, its extent as it was.
const noteMarkdown = (later: LanguageDescription) =>
  markdown({ base: markdownLanguage, codeLanguages: codeLanguagesInView([...languages, later]), extensions: [listMarkHighlighting] });
const laterGrammar = () =>
  LanguageDescription.of({ name: "later", load: async () => LanguageDescription.matchLanguageName(languages, "js")!.support! });

beforeAll(async () => {
  await Promise.all(["js", "ts"].map((name) => LanguageDescription.matchLanguageName(languages, name)!.load()));
});

const START = [
  "# Notes",
  "a ==marked== word and ==more==",
  "- [ ] open task",
  "  - [x] done task",
  "| a | b |",
  "| --- | :-: |",
  "| 1 | 2 |",
  "| 3 | 4 |",
  "",
  "![pic](data:image/png;base64,AAAA =300)",
  "text after [[Plan]] and [[Ideas]]",
  "| x | y | z |",
  "| - | - | - |",
  "- [ ] last",
  "> quoted https://example.com/a",
  "```js",
  "let x = 'www.inside.code'",
  "```",
  "```later",
  "const y = 2 // note",
  "```",
  "## Heading",
  "see www.example.org and *stress* with `code`, ~~gone~~ and [a link](https://x.org)",
  "---",
].join("\n");

const PIECES = ["\n", "|", " | ", "| --- |", "\n| q | r |", "==", "- [ ] ", "- [x] ", "![i](i.png)\n", "x", "\n\n", ":-", "word ", "[[", "]]", "[[Link]]", "```", "```ts\n", "```later\n", "> ", "# ", "---\n", "https://a.org/x ", "www.", "*", "**", "`", "[t](u) "];

// Whole lines a line may be rewritten to: table rows, separators and text, so
// that a line in or beside a table turns from one into another in one change.
const LINES = ["| a | b |", "| - | - |", "| :-- | --: |", "|  |", "plain words", "- [ ] item", ""];

/** A random edit: an insertion, a deletion or a replacement somewhere in the text, or one line rewritten whole. */
function randomEdit(random: () => number, doc: Text) {
  const len = doc.length;
  if (random() < 0.15) {
    const line = doc.line(1 + Math.floor(random() * doc.lines));
    return { from: line.from, to: line.to, insert: LINES[Math.floor(random() * LINES.length)] };
  }
  const from = Math.floor(random() * (len + 1));
  const to = random() < 0.4 ? Math.min(len, from + Math.floor(random() * 12)) : from;
  const insert = to > from && random() < 0.5 ? "" : PIECES[Math.floor(random() * PIECES.length)];
  return { from, to, insert };
}

/** A random update: an edit with the caret left after it, an edit alone, or the caret moved elsewhere without one. */
function randomUpdate(random: () => number, state: EditorState): TransactionSpec {
  const roll = random();
  const at = () => Math.floor(random() * (state.doc.length + 1));
  if (roll < 0.1) return { selection: { anchor: at() } };
  if (roll < 0.15) return { selection: { anchor: at(), head: at() } };
  const changes = randomEdit(random, state.doc);
  if (roll < 0.6) return { changes };
  return { changes, selection: { anchor: changes.from + changes.insert.length } };
}

/** One or two visible ranges somewhere in the text, as a scrolled view gives them. */
function randomVisible(random: () => number, len: number): DocRanges {
  const a = Math.floor(random() * (len + 1));
  const b = Math.min(len, a + Math.floor(random() * 120));
  if (random() < 0.7) return [{ from: a, to: b }];
  const c = Math.min(len, b + 1 + Math.floor(random() * 40));
  const d = Math.min(len, c + Math.floor(random() * 60));
  return c > b ? [{ from: a, to: b }, { from: c, to: d }] : [{ from: a, to: b }];
}

describe("decorations kept through edits equal a build from scratch", () => {
  it.each([1, 2, 3, 4, 5, 6])("seed %i, 300 edits and caret moves with tables, tasks, highlights, links, blocks, fences and images", async (seed) => {
    const random = seededRandom(seed);
    const later = laterGrammar();
    let state = EditorState.create({ doc: START, extensions: [imagePreviews(), noteMarkdown(later)] });
    let visible: DocRanges = [{ from: 0, to: state.doc.length }];
    let kept: MappedDecorations[] = builders.map(([, build]) => ({ set: build(state, wholeLines(state.doc, visible)), covered: wholeLines(state.doc, visible) }));
    await later.load();
    for (let step = 0; step < 300; step++) {
      const tr = state.update(randomUpdate(random, state));
      state = tr.state;
      // Mostly typing in place; now and then the view scrolls elsewhere.
      if (random() < 0.25) visible = randomVisible(random, state.doc.length);
      else visible = wholeLines(state.doc, visible.map((r) => ({ from: tr.changes.mapPos(r.from, -1), to: tr.changes.mapPos(r.to, 1) })));
      kept = kept.map((k, i) => updateMappedDecorations(k, tr, visible, builders[i][1], builders[i][2]));
      builders.forEach(([name, build], i) => {
        expect(describeSet(kept[i].set), `${name}, seed ${seed}, step ${step}`).toEqual(describeSet(build(state, wholeLines(state.doc, visible))));
      });
      const fresh = EditorState.create({ doc: state.doc, extensions: imagePreviews() });
      expect(imageList(state), `images, seed ${seed}, step ${step}`).toEqual(imageList(fresh));
    }
  });
});
