// Runs every `*.e2e.mjs` file in this folder (or those whose names contain the
// given arguments) against the built page in Chromium.
import { readdirSync, mkdirSync } from "node:fs";
import { fileURLToPath, pathToFileURL } from "node:url";
import path from "node:path";
import { cases, startPreview, launchChromium } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const filters = process.argv.slice(2);
const files = readdirSync(here)
  .filter((f) => f.endsWith(".e2e.mjs"))
  .filter((f) => filters.length === 0 || filters.some((x) => f.includes(x)))
  .sort();

export const outputDir = path.join(here, "..", "test-results");
mkdirSync(outputDir, { recursive: true });

let passed = 0;
let failed = 0;
const preview = await startPreview();
const browser = await launchChromium();
try {
  for (const file of files) {
    const start = cases.length;
    await import(pathToFileURL(path.join(here, file)).href);
    for (const c of cases.slice(start)) {
      const contexts = [];
      // Every profile starts with the first-run welcome done, so it covers no test's page;
      // `{ freshProfile: true }` keeps a profile truly fresh for the tests of the welcome.
      const newContext = async ({ freshProfile = false, ...options } = {}) => {
        const ctx = await browser.newContext({ baseURL: preview.baseURL, ...options });
        contexts.push(ctx);
        if (!freshProfile) await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
        return ctx;
      };
      const began = Date.now();
      try {
        await c.fn({ browser, baseURL: preview.baseURL, newContext, outputDir });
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
}
console.log(`e2e: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
