// On-demand benchmark of the first screens on a cold start in Chromium, with a
// library of N notes (about 2 KB each) and as many tasks, against the built page.
//   cd web && npx vite build && node bench/cold-start-bench.mjs [counts...]   (default 100 10000)
// Each milestone is measured in a fresh page of a profile holding the library,
// from the start of the navigation (or the click) to the first frame showing it;
// the sizes take turns within each run.
// A click comes as soon as Today's journal shows, as a person's would: whatever
// Today still does then is paid for by the view clicked. The clicks and opens,
// and the page-side code that times them, are the desktop twin's too.
import { writeFileSync } from "node:fs";
import { startPreview, launchChromium } from "../e2e/harness.mjs";
import { CLICKS, MILESTONES, OPENS, emptyFigures, recorder, row, seed, timeClick } from "./cold-start-library.mjs";

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [100, 10_000];
const RUNS = 3;

const preview = await startPreview();
const browser = await launchChromium();
try {
  // Every size gets its own profile first; the runs then take the sizes in turns, so that a
  // change in the machine's load falls on all of them alike.
  const contexts = new Map();
  for (const n of sizes) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const setup = await ctx.newPage();
    await setup.goto(`${preview.baseURL}/today`);
    await setup.waitForSelector(MILESTONES.todayReady);
    await setup.evaluate(seed, n);
    // One untimed start over the library, so the first timed one does not also pay for a cold browser.
    await setup.goto(`${preview.baseURL}/today`);
    await setup.waitForSelector('[data-testid="today"] [data-testid="due-count"]');
    await setup.close();
    contexts.set(n, { ctx, figures: emptyFigures() });
  }
  for (let run = 0; run < RUNS; run++) {
    for (const n of sizes) {
      const { ctx, figures } = contexts.get(n);
      /** A fresh page started at `path`, noting the first frame of each watched element. */
      const start = async (path, watched) => {
        const page = await ctx.newPage();
        await page.addInitScript(recorder, watched);
        await page.goto(`${preview.baseURL}${path}`, { waitUntil: "commit" });
        return page;
      };
      for (const click of CLICKS) {
        const page = await start("/today", { header: MILESTONES.header, journal: MILESTONES.journal });
        figures[click.label].push(await page.evaluate(timeClick, click));
        const marks = await page.waitForFunction(() => window.__qmColdStart.header !== undefined && window.__qmColdStart).then((m) => m.jsonValue());
        figures["Today's header"].push(marks.header);
        figures["journal painted"].push(marks.journal);
        await page.close();
      }
      for (const open of OPENS) {
        const page = await start(open.path, { view: open.selector });
        figures[open.label].push(await page.waitForFunction(() => window.__qmColdStart.view).then((ms) => ms.jsonValue()));
        await page.close();
      }
    }
    console.error(`done: run ${run + 1} of ${RUNS}`);
  }
  const rows = sizes.map((n) => row(n, contexts.get(n).figures));
  for (const { ctx } of contexts.values()) await ctx.close();
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await preview.stop();
}
