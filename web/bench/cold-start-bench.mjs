// On-demand benchmark of the first screens on a cold start in Chromium, with a
// library of N notes (about 2 KB each) and as many tasks, against the built page.
//   cd web && npx vite build && node bench/cold-start-bench.mjs [counts...]   (default 100 10000)
// Each milestone is measured in a fresh page of a profile holding the library,
// from the start of the navigation (or the click) to the first frame showing it.
import { writeFileSync } from "node:fs";
import { startPreview, launchChromium } from "../e2e/harness.mjs";
import { MILESTONES, row, seed } from "./cold-start-library.mjs";

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [100, 10_000];
const RUNS = 3;

/** Milliseconds from `since` (performance time) until `selector` shows, read after the frame that shows it. */
const painted = (page, selector, since = 0) =>
  page.evaluate(
    ([sel, t0]) =>
      new Promise((resolve) => {
        const check = () => {
          if (document.querySelector(sel)) requestAnimationFrame(() => resolve(performance.now() - t0));
          else requestAnimationFrame(check);
        };
        check();
      }),
    [selector, since],
  );

const preview = await startPreview();
const browser = await launchChromium();
try {
  const rows = [];
  for (const n of sizes) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const setup = await ctx.newPage();
    await setup.goto(`${preview.baseURL}/today`);
    await setup.waitForSelector(MILESTONES.todayReady);
    await setup.evaluate(seed, n);
    await setup.close();
    const figures = { header: [], journal: [], clickNotes: [], openNotes: [] };
    for (let run = 0; run < RUNS; run++) {
      let page = await ctx.newPage();
      await page.goto(`${preview.baseURL}/today`, { waitUntil: "commit" });
      figures.header.push(await painted(page, MILESTONES.header));
      figures.journal.push(await painted(page, MILESTONES.journal));
      const t0 = await page.evaluate(() => performance.now());
      await page.locator(MILESTONES.notesLink).click();
      figures.clickNotes.push(await painted(page, MILESTONES.notesList, t0));
      await page.close();
      page = await ctx.newPage();
      await page.goto(`${preview.baseURL}/notes`, { waitUntil: "commit" });
      figures.openNotes.push(await painted(page, MILESTONES.notesList));
      await page.close();
    }
    rows.push(row(n, figures));
    console.error(`done: ${n}`);
    await ctx.close();
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await preview.stop();
}
