// On-demand benchmark of importing a generated vault in Chromium.
//   cd web && node bench/import-bench.mjs [noteCounts...]   (default 1000 10000)
// Prints parse and store milliseconds and the store calls made (each one transaction);
// goal: a 10,000-note vault in under 10 s.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "vite";
import { launchChromium } from "../e2e/harness.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const noteCounts = sizes.length ? sizes : [1000, 10000];

const server = await createServer({ root: webDir, configFile: path.join(webDir, "vite.config.ts"), server: { port: 0, host: "127.0.0.1", strictPort: false }, logLevel: "error" });
await server.listen();
const url = server.resolvedUrls.local[0].replace(/\/$/, "") + "/bench/import-bench.html";
const browser = await launchChromium();
try {
  const rows = [];
  for (const notes of noteCounts) {
    const ctx = await browser.newContext();
    const page = await ctx.newPage();
    await page.goto(url);
    await page.waitForFunction(() => typeof window.runImportBench === "function");
    rows.push({ notes, ...(await page.evaluate((n) => window.runImportBench(n), notes)) });
    await ctx.close();
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await server.close();
}
