// On-demand benchmark of the calendar in Chromium, in Europe/Berlin: repeating
// series started one to five years ago plus 2,000 single events.
//   cd web && npx vite build && node bench/calendar-bench.mjs [seriesCounts...]   (default 100 500 2000)
// Prints the median milliseconds from navigation to the drawn month, and for
// paging the month, the week and the day view one step forward (the click's
// update and the layout it forces), first with the single events alone (the
// comparison) and then with each number of series. Goals at 500 series: first
// month under 200 ms; each paging under 50 ms and within 1.5x of the single
// events alone.
// With QM_BENCH_JSON set, also writes the rows there (for scripts/bench).
import { writeFileSync } from "node:fs";
import { launchChromium, startPreview } from "../e2e/harness.mjs";

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
// 0 series: the same month with only the single events, run beside the others.
const seriesCounts = [0, ...(counts.length ? counts : [100, 500, 2000])];
const SINGLES = 2000;
const RUNS = 7;
const PAGES_PER_RUN = 3;
const FIRST_DRAW_TIMEOUT_MS = 180_000;
const GRIDS = { month: '[data-testid="month-grid"]', week: '[data-testid="week-grid"]', day: '[data-testid="day-grid"]' };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// Notes when the grid first carries an event, counted from the navigation's start. The day's
// summary shows before the events have loaded, so it does not count: 14 February has events.
function recordFirstDraw() {
  const observer = new MutationObserver(() => {
    if (document.querySelector('[data-testid="month-chip"], [data-testid="week-block"], [data-testid="day-block"]')) {
      window.__qmFirstDraw = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true });
}

async function seed(page, series, singles) {
  await page.evaluate(
    async ([seriesCount, singleCount]) => {
      const store = window.__qm_store;
      // A fixed linear congruential generator: every run seeds the same records.
      let state = 12345;
      const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
      const rules = ["FREQ=DAILY", "FREQ=WEEKLY", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=MONTHLY", "FREQ=YEARLY", "FREQ=DAILY;INTERVAL=3"];
      const colors = ["#228be6", "#40c057", "#fa5252", "var(--qm-accent-primary)"];
      const now = new Date(2026, 1, 14);
      for (let i = 0; i < seriesCount; i++) {
        const daysAgo = 365 + Math.floor(random() * 4 * 365);
        const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysAgo, 7 + Math.floor(random() * 12), 0);
        await store.createEvent({
          title: `Series ${i}`,
          startTime: start,
          endTime: new Date(start.getTime() + 3_600_000),
          recurrence: rules[i % rules.length],
          color: colors[i % colors.length],
          timezone: "Europe/Berlin",
        });
      }
      for (let i = 0; i < singleCount; i++) {
        const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 730 + Math.floor(random() * 1460), 8 + Math.floor(random() * 10), 0);
        await store.createEvent({ title: `Single ${i}`, startTime: start, endTime: new Date(start.getTime() + 1_800_000), color: colors[i % colors.length] });
      }
    },
    [series, singles],
  );
}

const preview = await startPreview();
const browser = await launchChromium();
try {
  const rows = [];
  for (const series of seriesCounts) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 }, timezoneId: "Europe/Berlin", locale: "en-US", baseURL: preview.baseURL });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    await ctx.addInitScript(recordFirstDraw);
    const page = await ctx.newPage();
    await page.goto("/calendar?devapi&date=2026-02-14&view=month");
    await page.waitForFunction(() => window.__qm_store !== undefined);
    await seed(page, series, SINGLES);
    const firstDraw = [];
    const paging = { month: [], week: [], day: [] };
    for (const view of ["month", "week", "day"]) {
      for (let run = 0; run < RUNS; run++) {
        await page.goto(`/calendar?devapi&date=2026-02-14&view=${view}`);
        // A large calendar on a loaded machine may take longer than the default half minute.
        await page.waitForFunction(() => window.__qmFirstDraw !== undefined, undefined, { timeout: FIRST_DRAW_TIMEOUT_MS });
        if (view === "month") firstDraw.push(await page.evaluate(() => window.__qmFirstDraw));
        for (let p = 0; p < PAGES_PER_RUN; p++) {
          paging[view].push(
            await page.evaluate(async (grid) => {
              const next = document.querySelector('button[aria-label="Next"]');
              const began = performance.now();
              next.click();
              // The click's update is synchronous; reading a size makes the browser lay the grid out.
              void document.querySelector(grid).offsetHeight;
              const ended = performance.now();
              await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
              return ended - began;
            }, GRIDS[view]),
          );
        }
      }
    }
    const chips = await page.locator('[data-testid="day-block"]').count();
    rows.push({
      series,
      singles: SINGLES,
      "first month (ms)": Math.round(median(firstDraw)),
      "page month (ms)": +median(paging.month).toFixed(1),
      "page week (ms)": +median(paging.week).toFixed(1),
      "page day (ms)": +median(paging.day).toFixed(1),
      "day blocks shown": chips,
    });
    console.error(`done: ${series} series`, JSON.stringify(rows.at(-1)));
    await ctx.close();
  }
  const alone = rows[0];
  for (const row of rows) {
    for (const view of ["month", "week", "day"]) row[`${view} vs singles`] = +(row[`page ${view} (ms)`] / alone[`page ${view} (ms)`]).toFixed(2);
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows));
} finally {
  await browser.close();
  await preview.stop();
}
