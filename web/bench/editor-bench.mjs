// On-demand benchmark of the note editor in Chromium.
//   cd web && node bench/editor-bench.mjs [bytes] [chars] [plain|tables|both]   (default 1048576 200 both)
//   cd web && node bench/editor-bench.mjs --compare [chars]  (default 100)
// With --compare: the note editor beside a plain view with only the Markdown
// language, at 256 KB, 512 KB and 1 MB, in one run (median ms per keystroke).
// Opens a note of about 1 MB of Markdown in the note page's editor, then types
// `chars` characters at its middle and at its end. The "tables" note is the
// same text with 200 tables and 50 inline images of about 200 KB each; its
// middle keystrokes go into a table cell. Prints the time to the
// first frame and the per-keystroke update time (dispatch plus the editor's
// layout pass in the next frame). Goals: opening under 300 ms, every keystroke
// under 16 ms.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "vite";
import { launchChromium } from "../e2e/harness.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const compare = process.argv[2] === "--compare";
const bytes = compare ? 0 : Number(process.argv[2]) || 1024 * 1024;
const chars = Number(process.argv[3]) || (compare ? 100 : 200);
const kinds = compare ? [] : ({ plain: ["plain"], tables: ["tables"] }[process.argv[4]] ?? ["plain", "tables"]);
const RUNS = 3;

const server = await createServer({ root: webDir, configFile: path.join(webDir, "vite.config.ts"), server: { port: 0, host: "127.0.0.1", strictPort: false }, logLevel: "error" });
await server.listen();
const url = server.resolvedUrls.local[0].replace(/\/$/, "") + "/bench/editor-bench.html";
const browser = await launchChromium();
try {
  if (compare) {
    const ctx = await browser.newContext({ viewport: { width: 1200, height: 900 } });
    const page = await ctx.newPage();
    page.on("pageerror", (err) => console.error(`page error: ${err.message}`));
    await page.goto(url);
    await page.waitForFunction(() => typeof window.runEditorComparison === "function");
    console.table(await page.evaluate(([c]) => window.runEditorComparison([256 * 1024, 512 * 1024, 1024 * 1024], c), [chars]));
    await ctx.close();
  }
  const rows = [];
  for (const kind of kinds) for (let run = 1; run <= RUNS; run++) {
    const ctx = await browser.newContext({ viewport: { width: 1200, height: 900 } });
    const page = await ctx.newPage();
    page.on("pageerror", (err) => console.error(`page error: ${err.message}`));
    await page.goto(url);
    await page.waitForFunction(() => typeof window.runEditorBench === "function");
    const r = await page.evaluate(([b, c, k]) => window.runEditorBench(b, c, k), [bytes, chars, kind]);
    rows.push({
      note: kind === "tables" ? `${r.tables} tables, ${r.images} × ${Math.round(r.imageBytes / 1024)} KB images` : "plain",
      run,
      bytes: r.bytes,
      lines: r.lines,
      "open (page path) ms": r.openViaLoadMs,
      "open (direct) ms": r.openDirectMs,
      "middle median/p95/max ms": `${r.keystrokes.middle.median} / ${r.keystrokes.middle.p95} / ${r.keystrokes.middle.max}`,
      "end median/p95/max ms": `${r.keystrokes.end.median} / ${r.keystrokes.end.p95} / ${r.keystrokes.end.max}`,
      "caret drawn": r.keystrokes.middle.caretDrawn && r.keystrokes.end.caretDrawn,
    });
    await ctx.close();
  }
  if (rows.length) console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await server.close();
}
