// Runs every `*.e2e.mjs` file in this folder (or those whose names contain the
// given arguments) against the built page in Chromium.
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { cases, launchChromium, runFiles, startPreview } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const outputDir = path.join(here, "..", "test-results");
mkdirSync(outputDir, { recursive: true });

const preview = await startPreview();
const browser = await launchChromium();
let counts;
try {
  counts = await runFiles(here, ".e2e.mjs", cases, () => {
    const contexts = [];
    // Every profile starts with the first-run welcome done, so it covers no test's page;
    // `{ freshProfile: true }` keeps a profile truly fresh for the tests of the welcome.
    const newContext = async ({ freshProfile = false, ...options } = {}) => {
      const ctx = await browser.newContext({ baseURL: preview.baseURL, ...options });
      contexts.push(ctx);
      if (!freshProfile) await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
      return ctx;
    };
    const close = async () => {
      for (const ctx of contexts) await ctx.close().catch(() => {});
    };
    return { fixtures: { browser, baseURL: preview.baseURL, newContext, outputDir }, close };
  });
} finally {
  await browser.close();
  await preview.stop();
}
console.log(`e2e: ${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed === 0 && counts.passed > 0 ? 0 : 1);
