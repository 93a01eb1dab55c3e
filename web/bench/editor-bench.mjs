// On-demand benchmark of the note editor in Chromium.
//   cd web && node bench/editor-bench.mjs [bytes] [chars] [plain|tables|both]   (default 1048576 200 both)
//   cd web && node bench/editor-bench.mjs --compare [chars] [sizes in KB, comma-separated]
//     (default 300 and 256,1024,2048,5120); --tables [chars] runs the table note alone
// With --compare: the note editor beside a plain view with only the Markdown
// language, on Markdown and on plain text at each size, in one run: the time
// to the first frame and the median ms per keystroke at the end, right after
// opening and once parsed; the two take turns so that both meet the same load.
// Then a 20 KB note of 100 small tables beside the same note with its tables
// as plain text, typed into a cell. Goals: keystrokes within 1.1× of plain at
// every size, the table note within 1.2× of its plain-text copy; opening 5 MB
// within 5× of 1 MB.
// Opens a note of about 1 MB of Markdown in the note page's editor, then types
// `chars` characters at its middle and at its end. The "tables" note is the
// same text with 200 tables and 50 inline images of about 200 KB each; its
// middle keystrokes go into a table cell. Prints the time to the
// first frame and the per-keystroke update time (dispatch plus the editor's
// layout pass in the next frame). Goals: opening under 300 ms, every keystroke
// under 16 ms.
import { writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "vite";
import { launchChromium } from "../e2e/harness.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const tablesOnly = process.argv[2] === "--tables";
const compare = process.argv[2] === "--compare" || tablesOnly;
const bytes = compare ? 0 : Number(process.argv[2]) || 1024 * 1024;
// A median of a few hundred keystrokes a side holds still on a machine shared with other runs; one of a hundred did not.
const chars = Number(process.argv[3]) || (compare ? 300 : 200);
const compareSizes = (compare && process.argv[4] ? process.argv[4].split(",").map(Number) : [256, 1024, 2048, 5120]).map((kb) => kb * 1024);
const kinds = compare ? [] : ({ plain: ["plain"], tables: ["tables"] }[process.argv[4]] ?? ["plain", "tables"]);
const RUNS = 3;

const server = await createServer({ root: webDir, configFile: path.join(webDir, "vite.config.ts"), server: { port: 0, host: "127.0.0.1", strictPort: false }, logLevel: "error" });
await server.listen();
const url = server.resolvedUrls.local[0].replace(/\/$/, "") + "/bench/editor-bench.html";
const browser = await launchChromium();
try {
  if (compare) {
    // Wide enough for the two editors side by side, each as wide as in the other runs.
    const ctx = await browser.newContext({ viewport: { width: 2450, height: 900 } });
    const page = await ctx.newPage();
    page.on("pageerror", (err) => console.error(`page error: ${err.message}`));
    await page.goto(url);
    await page.waitForFunction(() => typeof window.runEditorComparison === "function");
    const comparison = tablesOnly ? [] : await page.evaluate(([sizes, c]) => window.runEditorComparison(sizes, c), [compareSizes, chars]);
    console.table(comparison);
    const tables = await page.evaluate(([c]) => window.runTableComparison(100, c), [chars]);
    console.table(tables);
    const load = os.loadavg().map((x) => x.toFixed(2)).join(" ");
    console.log(`load average at the end: ${load}`);
    if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify({ comparison, tables }));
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
  if (process.env.QM_BENCH_JSON && rows.length) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await server.close();
}
