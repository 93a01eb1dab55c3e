// In-page half of the editor benchmark: opens a large note in the note page's
// editor and times the first frame and each keystroke.
import "../src/theme/styles.css";
import { syntaxParserRunning, syntaxTree } from "@codemirror/language";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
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

/** Deterministic prose of about `bytes` characters with no Markdown in it: paragraphs of plain sentences. */
function makePlainText(bytes: number): string {
  const words = ["river", "morning", "letter", "quiet", "garden", "window", "story", "evening", "paper", "light", "travel", "house"];
  const parts: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const sentence = Array.from({ length: 12 }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(" ");
    const block = `Paragraph ${i}. The ${sentence}. Another ${sentence} ends here.\n\n`;
    parts.push(block);
    size += block.length;
  }
  return parts.join("").slice(0, bytes);
}

/** A short note of `count` small tables between lines of prose (about 20 KB for 100). */
function makeTableNote(count: number): string {
  const parts: string[] = [];
  for (let i = 0; i < count; i++) {
    parts.push(`Table ${i} of the week, with the figures we counted on the market stall before closing time:\n\n| Item | Qty | Note |\n| --- | --: | :-: |\n| apples ${i} | ${i * 3} | fresh |\n| pears | ${i} | ripe |\n\n`);
  }
  return parts.join("");
}

/** The same note with every table as plain text: its pipes become slashes, so no line is a table line. */
function tablesAsText(text: string): string {
  return text.replaceAll("|", "/");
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

/** Keystrokes each editor of the comparison gets, in turns of `TURN` with the other. */
const TURN = 10;

/**
 * Resolves once the browser has drawn the next frame, with the time: a
 * message posted from the frame's callbacks arrives after its style, layout
 * and paint.
 */
function painted(): Promise<number> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve(performance.now());
      };
      channel.port2.postMessage(null);
    });
  });
}

/**
 * Types `count` characters at the end of `view`'s document and returns the
 * time each took the user: the dispatch, each from a task of its own as an
 * input event comes, plus the next frame through its paint (the editor's
 * measure, style, layout and painting), without the wait for that frame to begin.
 */
async function typeAtEnd(view: EditorView, count: number, offset: number, at: (view: EditorView) => number = (v) => v.state.doc.length): Promise<number[]> {
  view.focus();
  view.dispatch({ selection: { anchor: at(view) }, scrollIntoView: true });
  await painted();
  await painted();
  const times: number[] = [];
  for (let i = 0; i < count; i++) {
    // Asked for before the dispatch, so it runs ahead of the editor's own frame work.
    let frameStart = 0;
    requestAnimationFrame(() => (frameStart = performance.now()));
    const s = performance.now();
    const head = view.state.selection.main.head;
    view.dispatch({ changes: { from: head, insert: "lorem ipsum dolor"[(offset + i) % 17] }, selection: { anchor: head + 1 }, userEvent: "input.type", scrollIntoView: true });
    const sync = performance.now() - s;
    const end = await painted();
    times.push(sync + (end - frameStart));
  }
  return times;
}

/** Mounts an editor for the comparison in a box of its own, side by side with the other. */
function comparisonBox(): HTMLElement {
  const parent = document.createElement("div");
  parent.className = "editor-container";
  parent.style.cssText = "height: 800px; width: 1200px; overflow: auto; display: inline-block; vertical-align: top";
  document.body.appendChild(parent);
  return parent;
}

function removeViews(views: EditorView[]) {
  for (const view of views) {
    const parent = view.dom.parentElement!;
    view.destroy();
    parent.remove();
  }
}

/**
 * Types `chars` characters into each of `views` in turns of `TURN`, in the
 * order first, second, second, first, …, so that both meet the same machine
 * load and the same time since opening; the median ms per keystroke of each.
 */
async function typeInTurns(views: EditorView[], chars: number, at?: (view: EditorView) => number): Promise<number[]> {
  const times: number[][] = views.map(() => []);
  for (let turn = 0; times.some((t) => t.length < chars); turn++) {
    const who = [0, 1, 1, 0][turn % 4];
    const count = Math.min(TURN, chars - times[who].length);
    if (count > 0) times[who].push(...(await typeAtEnd(views[who], count, times[who].length, at)));
  }
  return times.map((t) => stats(t).median);
}

/** The Markdown language the note editor is built on, and nothing else: no code grammars, no highlighting. */
const plainView = (content: string) => (parent: HTMLElement) =>
  new EditorView({ doc: content, extensions: [markdown({ base: markdownLanguage }), EditorView.lineWrapping], parent });
const noteView = (content: string) => (parent: HTMLElement) =>
  createNoteEditor({ parent, content, onDocChange: (u) => void wordCountDelta(u), onLinkClick: () => {}, onInTableChange: () => {} });

/** Opens an editor and waits for its first frame; the ms it took and the view. */
async function timedOpen(make: (parent: HTMLElement) => EditorView): Promise<[number, EditorView]> {
  const parent = comparisonBox();
  const start = performance.now();
  const view = make(parent);
  return [(await frame()) - start, view];
}

/**
 * The note editor beside a plain view with only the Markdown language, on the
 * same documents of Markdown and of plain text: the time to the first frame
 * (each opened in turn, ours second one time and first the next) and the
 * median ms per keystroke at the end, right after opening and once the
 * editor has parsed the whole text.
 */
async function runEditorComparison(sizes: number[], chars: number, kinds: ("markdown" | "text")[] = ["markdown", "text"]) {
  const rows = [];
  for (const kind of kinds) for (const bytes of sizes) {
    const content = kind === "markdown" ? makeMarkdown(bytes) : makePlainText(bytes);
    const row: Record<string, number | string> = { kind, bytes: content.length };
    const makers = [plainView(content), noteView(content)];
    const opened: number[][] = [[], []];
    for (const phase of ["just opened", "parsed"] as const) {
      const order = phase === "just opened" ? [0, 1] : [1, 0];
      const views: EditorView[] = [];
      for (const who of order) {
        const [ms, view] = await timedOpen(makers[who]);
        opened[who].push(ms);
        views[who] = view;
      }
      await frame();
      if (phase === "parsed") {
        // As a reader finds the note after a pause at its end: the editor's own
        // background parse is through. (Forcing the parse instead would treat the
        // whole note as in view, which no reader sees.)
        for (const view of views) view.dispatch({ selection: { anchor: view.state.doc.length }, scrollIntoView: true });
        const done = (v: EditorView) => syntaxTree(v.state).length === v.state.doc.length && !syntaxParserRunning(v);
        const parsed = () => views.every(done);
        let waited = true;
        for (const start = performance.now(); !parsed(); await frame()) {
          // The editor parses in the background only while it has the focus (after a first
          // allowance), so each view in turn holds it until it is through.
          const waiting = views.find((v) => !done(v));
          if (waiting && !waiting.hasFocus) waiting.focus();
          // The editor rations its background parse; on a busy machine a large note can take longer than this.
          if (performance.now() - start > 300_000) {
            waited = false;
            break;
          }
        }
        if (!waited) {
          row["parsed"] = "not within five minutes";
          removeViews(views);
          continue;
        }
        for (let i = 0; i < 10; i++) await frame();
      }
      const [plain, ours] = await typeInTurns(views, chars);
      row[`plain, ${phase}`] = plain;
      row[`ours, ${phase}`] = ours;
      removeViews(views);
    }
    row["plain open ms"] = +Math.min(...opened[0]).toFixed(1);
    row["ours open ms"] = +Math.min(...opened[1]).toFixed(1);
    row["ratio, open"] = +(row["ours open ms"] / row["plain open ms"]).toFixed(2);
    row["ratio, just opened"] = +((row["ours, just opened"] as number) / (row["plain, just opened"] as number)).toFixed(2);
    row["ratio, parsed"] = +((row["ours, parsed"] as number) / (row["plain, parsed"] as number)).toFixed(2);
    rows.push(row);
  }
  return rows;
}

/**
 * A short note of `count` small tables in the note editor beside the same note
 * with its tables as plain text, also in the note editor: median ms per
 * keystroke typed into a cell of the table nearest the middle (the same place
 * in the plain copy), in turns.
 */
async function runTableComparison(count: number, chars: number) {
  const withTables = makeTableNote(count);
  const views: EditorView[] = [];
  for (const content of [withTables, tablesAsText(withTables)]) views.push((await timedOpen(noteView(content)))[1]);
  const middleCell = (view: EditorView) => {
    const doc = view.state.doc;
    let n = doc.lineAt(Math.floor(doc.length / 2)).number;
    while (n < doc.lines && !/^[|/] apples/.test(doc.line(n).text)) n++;
    return doc.line(n).from + "| apples".length;
  };
  // Type where the caret already is after the first turn: each turn starts at the cell's text end.
  let placed = [false, false];
  const at = (view: EditorView) => {
    const i = views.indexOf(view);
    if (placed[i]) return view.state.selection.main.head;
    placed[i] = true;
    return middleCell(view);
  };
  for (let i = 0; i < 10; i++) await frame();
  const [tables, asText] = await typeInTurns(views, chars, at);
  placed = [false, false];
  const row = { bytes: withTables.length, tables: count, "tables ms": tables, "as text ms": asText, "ratio tables / text": +(tables / asText).toFixed(2) };
  removeViews(views);
  return [row];
}

(window as unknown as { runEditorBench: typeof runEditorBench }).runEditorBench = runEditorBench;
(window as unknown as { runEditorComparison: typeof runEditorComparison }).runEditorComparison = runEditorComparison;
(window as unknown as { runTableComparison: typeof runTableComparison }).runTableComparison = runTableComparison;
