// On-demand benchmark of the first screens on a cold start in Chromium, with a
// library of N notes (about 2 KB each) and as many tasks, against the built page.
//   cd web && npx vite build && node bench/cold-start-bench.mjs [counts...]   (default 100 10000)
// Each milestone is measured in a fresh page of a profile holding the library,
// from the start of the navigation (or the click) to the first frame showing it.
// A click comes as soon as Today's journal shows, as a person's would: whatever
// Today still does then is paid for by the view clicked.
import { writeFileSync } from "node:fs";
import { startPreview, launchChromium } from "../e2e/harness.mjs";
import { MILESTONES, median, seed } from "./cold-start-library.mjs";

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [100, 10_000];
const RUNS = 3;

/**
 * Milliseconds from `since` (performance time) until `selector` shows (with a text starting with
 * `text`, when given), read after the frame that shows it.
 */
const painted = (page, selector, since = 0, text = "") =>
  page.evaluate(
    ([sel, t0, start]) =>
      new Promise((resolve) => {
        const check = () => {
          const shown = [...document.querySelectorAll(sel)].some((e) => e.textContent.startsWith(start));
          if (shown) requestAnimationFrame(() => resolve(performance.now() - t0));
          else requestAnimationFrame(check);
        };
        check();
      }),
    [selector, since, text],
  );

const sidebarLink = (href) => (page) => page.locator(`[data-testid="sidebar"] a[href="${href}"]`).click();

/** What a person does on Today once its journal shows, and what shows the view it leads to. */
const CLICKS = [
  { label: "click Notes → list", act: sidebarLink("/notes"), selector: MILESTONES.notesList },
  { label: "click Tasks → list", act: sidebarLink("/tasks"), selector: '[data-testid="task-row"]' },
  { label: "click Calendar → counts", act: sidebarLink("/calendar"), selector: '[data-testid="note-count"]' },
  { label: "click tag → items", act: sidebarLink("/tags/bench"), selector: '[data-testid="tag-note"]' },
  { label: "click Trash → rows", act: sidebarLink("/trash"), selector: '[data-testid="trash-row"]' },
  {
    label: "palette → recent notes",
    // Out of the editor, where the shortcut would be the editor's.
    before: (page) => page.evaluate(() => document.activeElement?.blur()),
    act: (page) => page.keyboard.press("Control+k"),
    selector: '[data-testid="command-palette"] [data-testid="palette-label"]',
    text: "Note ",
  },
];

/** Views opened by their address, and what shows each. */
const OPENS = [
  { label: "open /notes → list", path: "/notes", selector: MILESTONES.notesList },
  { label: "open /tasks → list", path: "/tasks", selector: '[data-testid="task-row"]' },
];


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
    // One untimed start over the library, so the first timed one does not also pay for a cold browser.
    await setup.goto(`${preview.baseURL}/today`);
    await setup.waitForSelector('[data-testid="today"] [data-testid="due-count"]');
    await setup.close();
    const figures = { header: [], journal: [] };
    for (const m of [...CLICKS, ...OPENS]) figures[m.label] = [];
    for (let run = 0; run < RUNS; run++) {
      for (const click of CLICKS) {
        const page = await ctx.newPage();
        await page.goto(`${preview.baseURL}/today`, { waitUntil: "commit" });
        figures.header.push(await painted(page, MILESTONES.header));
        figures.journal.push(await painted(page, MILESTONES.journal));
        await click.before?.(page);
        const t0 = await page.evaluate(() => performance.now());
        await click.act(page);
        figures[click.label].push(await painted(page, click.selector, t0, click.text));
        await page.close();
      }
      for (const open of OPENS) {
        const page = await ctx.newPage();
        await page.goto(`${preview.baseURL}${open.path}`, { waitUntil: "commit" });
        figures[open.label].push(await painted(page, open.selector));
        await page.close();
      }
    }
    const row = { "notes and tasks": n, "Today's header": Math.round(median(figures.header)), "journal painted": Math.round(median(figures.journal)) };
    for (const m of [...CLICKS, ...OPENS]) row[m.label] = Math.round(median(figures[m.label]));
    rows.push(row);
    console.error(`done: ${n}`);
    await ctx.close();
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await preview.stop();
}
