// Runs every `*.ff.mjs` file in this folder (or those whose names contain the given arguments)
// against the built page in Debian's firefox-esr.
import { readdirSync, rmSync } from "node:fs";
import { fileURLToPath, pathToFileURL } from "node:url";
import path from "node:path";
import { cases, launchFirefox, openIn, startPreview } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const filters = process.argv.slice(2);
const files = readdirSync(here)
  .filter((f) => f.endsWith(".ff.mjs"))
  .filter((f) => filters.length === 0 || filters.some((x) => f.includes(x)))
  .sort();

let passed = 0;
let failed = 0;
const preview = await startPreview();
const { browser, downloads } = await launchFirefox();
console.log(`firefox: ${await browser.version()}`);
try {
  for (const file of files) {
    const start = cases.length;
    await import(pathToFileURL(path.join(here, file)).href);
    for (const c of cases.slice(start)) {
      const contexts = [];
      const newPage = async (route = "/", options = {}) => {
        const opened = await openIn(browser, preview.baseURL + route, options);
        contexts.push(opened.context);
        return opened.page;
      };
      const began = Date.now();
      try {
        await c.fn({ browser, baseURL: preview.baseURL, newPage, downloads });
        passed++;
        console.log(`  ✓ ${file}: ${c.name} (${Date.now() - began} ms)`);
      } catch (err) {
        failed++;
        console.log(`  ✗ ${file}: ${c.name}\n    ${String(err?.stack ?? err).split("\n").join("\n    ")}`);
      } finally {
        for (const ctx of contexts) await ctx.close().catch(() => {});
      }
    }
  }
} finally {
  await browser.close();
  await preview.stop();
  rmSync(downloads, { recursive: true, force: true });
}
console.log(`firefox: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
