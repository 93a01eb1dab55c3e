// On-demand benchmark of both providers in Chromium.
//   cd web && node bench/store-bench.mjs [noteCounts...]   (default 1000 10000 50000)
// Prints a table of median milliseconds per operation; goals: a full sorted
// list and a search under 100 ms, one update under 5 ms, at 10,000 notes.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "vite";
import { launchChromium } from "../e2e/harness.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const noteCounts = sizes.length ? sizes : [1000, 10000, 50000];
const TASKS = 10_000;

const server = await createServer({ root: webDir, configFile: path.join(webDir, "vite.config.ts"), server: { port: 0, host: "127.0.0.1", strictPort: false }, logLevel: "error" });
await server.listen();
const url = server.resolvedUrls.local[0].replace(/\/$/, "") + "/bench/store-bench.html";
const browser = await launchChromium();
try {
  const rows = [];
  for (const notes of noteCounts) {
    for (const kind of ["indexeddb", "memory"]) {
      const ctx = await browser.newContext();
      const page = await ctx.newPage();
      await page.goto(url);
      await page.waitForFunction(() => typeof window.runStoreBench === "function");
      const figures = await page.evaluate(([k, n, t]) => window.runStoreBench(k, n, t), [kind, notes, Math.min(TASKS, notes)]);
      rows.push({ provider: kind, notes, tasks: Math.min(TASKS, notes), ...figures });
      console.error(`done: ${kind} ${notes}`);
      await ctx.close();
    }
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await server.close();
}
