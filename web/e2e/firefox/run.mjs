// Runs every `*.ff.mjs` file in this folder (or those whose names contain the given arguments)
// against the built page in Debian's firefox-esr.
import { rmSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { runFiles } from "../harness.mjs";
import { cases, launchFirefox, openIn, startPreview } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

const preview = await startPreview();
const { browser, downloads } = await launchFirefox();
console.log(`firefox: ${await browser.version()}`);
let counts;
try {
  counts = await runFiles(here, ".ff.mjs", cases, () => {
    const contexts = [];
    const newPage = async (route = "/", options = {}) => {
      const opened = await openIn(browser, preview.baseURL + route, options);
      contexts.push(opened.context);
      return opened.page;
    };
    const close = async () => {
      for (const ctx of contexts) await ctx.close().catch(() => {});
    };
    return { fixtures: { browser, baseURL: preview.baseURL, newPage, downloads }, close };
  });
} finally {
  await browser.close();
  await preview.stop();
  rmSync(downloads, { recursive: true, force: true });
}
console.log(`firefox: ${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed === 0 && counts.passed > 0 ? 0 : 1);
