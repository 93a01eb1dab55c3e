// In-page half of the editor benchmark: opens a large note in the note page's
// editor and times the first frame and each keystroke.
import "../src/theme/styles.css";
import { ensureSyntaxTree } from "@codemirror/language";
import { markdown } from "@codemirror/lang-markdown";
import { EditorView } from "@codemirror/view";
import { loadDocument } from "../src/editor/create-editor";
import { createNoteEditor } from "../src/views/notes/note-page/note-editor";
import { wordCountDelta } from "../src/views/notes/note-page/note-text";

/** Deterministic Markdown of about `bytes` characters: headings, lists, links, tasks, code. */
function makeMarkdown(bytes: number): string {
  const parts: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const block = [
      `## Section ${i}`,
      "",
      `Paragraph ${i} with **bold**, *italic*, ~~struck~~, \`code\`, ==marked== text and a [link](https://example.com/${i}).`,
      `See [[Note ${i % 50}]] and www.example.org/page/${i} for more about item ${i}.`,
      "",
      `- bullet one of ${i}`,
      `- bullet two with https://example.net/${i}`,
      `  - nested bullet`,
      `1. first`,
      `2. second`,
      `- [ ] open task ${i}`,
      `- [x] done task ${i}`,
      "",
      `> quoted line ${i}`,
      "",
      i % 5 === 0 ? "```js\nconst x = " + i + ";\nconsole.log(x);\n```\n" : "",
      "---",
      "",
    ].join("\n");
    parts.push(block);
    size += block.length;
  }
  return parts.join("").slice(0, bytes);
}

/** How many tables and inline images the table note holds, and each image's size. */
const TABLES = 200;
const IMAGES = 50;
const IMAGE_BYTES = 200 * 1024;

/** A PNG data address of noise, about `bytes` long, so it does not compress away. */
async function noisePng(bytes: number): Promise<string> {
  const draw = (side: number) => {
    const canvas = document.createElement("canvas");
    canvas.width = side;
    canvas.height = side;
    const ctx = canvas.getContext("2d")!;
    const img = ctx.createImageData(side, side);
    let seed = 12345;
    for (let i = 0; i < img.data.length; i++) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      img.data[i] = i % 4 === 3 ? 255 : seed >>> 24;
    }
    ctx.putImageData(img, 0, 0);
    return canvas.toDataURL("image/png");
  };
  // A first guess at the side, then one correction from the size it gave.
  const guess = Math.ceil(Math.sqrt(bytes / 2));
  const first = draw(guess);
  return draw(Math.ceil(guess * Math.sqrt(bytes / first.length)));
}

/**
 * About `bytes` of Markdown like `makeMarkdown`, with `TABLES` tables spread
 * through it, followed by `IMAGES` inline images of about `IMAGE_BYTES` each
 * on lines of their own, spread as well.
 */
async function makeTableMarkdown(bytes: number): Promise<string> {
  const text = makeMarkdown(bytes);
  const sections = text.split("\n---\n");
  const image = await noisePng(IMAGE_BYTES);
  const out: string[] = [];
  sections.forEach((section, i) => {
    out.push(section);
    if (i % Math.max(1, Math.floor(sections.length / TABLES)) === 0 && out.filter((s) => s.startsWith("| Item")).length < TABLES) {
      out.push(`| Item ${i} | Amount | Note |\n| :-- | --: | :-: |\n| apples ${i} | ${i * 3} | fresh |\n| pears | ${i} | ripe and **sweet** |\n| plums | 7 | [[Note ${i % 50}]] |`);
    }
    if (i % Math.max(1, Math.floor(sections.length / IMAGES)) === 1 && out.filter((s) => s.startsWith("![")).length < IMAGES) {
      out.push(`![picture ${i}](${image} =320)`);
    }
  });
  return out.join("\n---\n");
}

const frame = () => new Promise<number>((r) => requestAnimationFrame(() => r(performance.now())));

function stats(times: number[]) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: +at(0.5).toFixed(2), p95: +at(0.95).toFixed(2), max: +sorted[sorted.length - 1].toFixed(2) };
}

async function runEditorBench(bytes: number, chars: number, kind: "plain" | "tables" = "plain") {
  const content = kind === "tables" ? await makeTableMarkdown(bytes) : makeMarkdown(bytes);
  const parent = document.createElement("div");
  parent.className = "editor-container";
  parent.style.height = "800px";
  parent.style.overflow = "auto";
  document.body.appendChild(parent);
  const noop = () => {};
  let words = 0;
  // The page's own work per change: the word count and the save timer's restart.
  let timer: ReturnType<typeof setTimeout> | undefined;
  const onDocChange = (u: import("@codemirror/view").ViewUpdate) => {
    words += wordCountDelta(u);
    clearTimeout(timer);
    timer = setTimeout(noop, 500);
  };
  const options = { parent, onDocChange, onLinkClick: noop, onInTableChange: noop };

  // As the page opens a note: an empty editor first, then the stored text.
  const t0 = performance.now();
  const view = createNoteEditor({ ...options, content: "" });
  const tEmpty = performance.now();
  loadDocument(view, content);
  const tLoaded = performance.now();
  const tPaint = await frame();
  view.destroy();

  // Straight into a new editor with the text.
  const t1 = performance.now();
  const direct = createNoteEditor({ ...options, content });
  const tDirect = (await frame()) - t1;

  const keystrokes: Record<string, ReturnType<typeof stats> & { caretDrawn: boolean }> = {};
  for (const where of ["middle", "end"] as const) {
    const doc = direct.state.doc;
    let pos = where === "end" ? doc.length : doc.lineAt(Math.floor(doc.length / 2)).from;
    if (kind === "tables" && where === "middle") {
      // Inside the first cell of the table row nearest the middle.
      let n = doc.lineAt(pos).number;
      while (n < doc.lines && !doc.line(n).text.startsWith("| apples")) n++;
      pos = doc.line(n).from + "| apples".length;
    }
    direct.focus();
    direct.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
    for (let i = 0; i < 5; i++) await frame();
    const times: number[] = [];
    for (let i = 0; i < chars; i++) {
      const ch = "lorem ipsum dolor"[i % 17];
      // Frame work: from the frame's first callback to one queued after the editor's measure.
      let frameStart = 0;
      requestAnimationFrame(() => (frameStart = performance.now()));
      const s = performance.now();
      const head = direct.state.selection.main.head;
      direct.dispatch({ changes: { from: head, insert: ch }, selection: { anchor: head + 1 }, userEvent: "input.type", scrollIntoView: true });
      const sync = performance.now() - s;
      const end = await frame();
      times.push(sync + (end - frameStart));
    }
    // A figure taken while the editor drew some other part of the note means nothing.
    const head = direct.state.selection.main.head;
    const caretDrawn = direct.visibleRanges.some((r) => r.from <= head && head <= r.to);
    keystrokes[where] = { ...stats(times), caretDrawn };
  }
  direct.destroy();
  parent.remove();
  return {
    kind,
    imageBytes: content.split("\n").find((l) => l.startsWith("!["))?.length ?? 0,
    tables: content.split("\n").filter((l) => l.startsWith("| Item")).length,
    images: content.split("\n").filter((l) => l.startsWith("![")).length,
    bytes: content.length,
    lines: content.split("\n").length,
    openViaLoadMs: +(tPaint - t0).toFixed(1),
    emptyEditorMs: +(tEmpty - t0).toFixed(1),
    loadDispatchMs: +(tLoaded - tEmpty).toFixed(1),
    openDirectMs: +tDirect.toFixed(1),
    keystrokes,
    words,
  };
}

/** Median milliseconds per keystroke typed at the end of `view`'s document (dispatch plus the next frame's work). */
async function typeAtEnd(view: EditorView, chars: number): Promise<number> {
  view.focus();
  view.dispatch({ selection: { anchor: view.state.doc.length }, scrollIntoView: true });
  await frame();
  const times: number[] = [];
  for (let i = 0; i < chars; i++) {
    let frameStart = 0;
    requestAnimationFrame(() => (frameStart = performance.now()));
    const s = performance.now();
    const head = view.state.selection.main.head;
    view.dispatch({ changes: { from: head, insert: "lorem ipsum dolor"[i % 17] }, selection: { anchor: head + 1 }, userEvent: "input.type", scrollIntoView: true });
    const sync = performance.now() - s;
    const end = await frame();
    times.push(sync + (end - frameStart));
  }
  return stats(times).median;
}

/**
 * The note editor beside a plain view with only the Markdown language, on the
 * same documents, typed into right after opening and after the whole text is parsed.
 */
async function runEditorComparison(sizes: number[], chars: number) {
  const rows = [];
  for (const bytes of sizes) {
    const content = makeMarkdown(bytes);
    const row: Record<string, number> = { bytes: content.length };
    const makers: [string, (parent: HTMLElement) => EditorView][] = [
      ["plain", (parent) => new EditorView({ doc: content, extensions: [markdown(), EditorView.lineWrapping], parent })],
      ["ours", (parent) => createNoteEditor({ parent, content, onDocChange: (u) => void wordCountDelta(u), onLinkClick: () => {}, onInTableChange: () => {} })],
    ];
    for (const [name, make] of makers) {
      for (const phase of ["just opened", "parsed"] as const) {
        const parent = document.createElement("div");
        parent.className = "editor-container";
        parent.style.height = "800px";
        parent.style.overflow = "auto";
        document.body.appendChild(parent);
        const view = make(parent);
        await frame();
        if (phase === "parsed") {
          ensureSyntaxTree(view.state, view.state.doc.length, 60_000);
          for (let i = 0; i < 10; i++) await frame();
        }
        row[`${name}, ${phase}`] = await typeAtEnd(view, chars);
        view.destroy();
        parent.remove();
      }
    }
    rows.push(row);
  }
  return rows;
}

(window as unknown as { runEditorBench: typeof runEditorBench }).runEditorBench = runEditorBench;
(window as unknown as { runEditorComparison: typeof runEditorComparison }).runEditorComparison = runEditorComparison;
