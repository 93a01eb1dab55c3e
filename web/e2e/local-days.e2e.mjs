// Days as the user lives them, in Chromium in three zones: Today's counts near
// local midnight and the streak across a change of clocks follow the local
// calendar day, not the UTC one.
import { test, assertEqual } from "./harness.mjs";

const ZONES = [
  // [zone, a day whose clocks change there (y, m, d)]
  ["Europe/Berlin", [2026, 3, 29]],
  ["America/Los_Angeles", [2026, 3, 8]],
  ["Pacific/Auckland", [2026, 9, 27]],
];

/** A page of Today in `zone`, its clock fixed at local wall time `wall` ([y, m, d, h, min]). */
async function todayAt(newContext, zone, wall) {
  const ctx = await newContext({ viewport: { width: 1200, height: 900 }, timezoneId: zone, locale: "en-US" });
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.clock.setFixedTime(await instant(page, wall));
  return page;
}

/** The instant of a local wall time in the page's zone. */
const instant = (page, [y, m, d, h = 0, min = 0]) => page.evaluate(([a, b, c, e, f]) => new Date(a, b - 1, c, e, f).getTime(), [y, m, d, h, min]);

/** Stores completed-task activity at the given local wall times. */
async function completedAt(page, walls) {
  const stamps = [];
  for (const wall of walls) stamps.push(new Date(await instant(page, wall)).toISOString());
  await page.evaluate(async (list) => {
    let n = 0;
    for (const timestamp of list)
      await window.__qm_store.putActivity({ id: `done-${n++}`, type: "task_complete", points: 5, timestamp, metadata: { taskId: `t${n}` } });
  }, stamps);
}

async function counts(page) {
  await page.reload();
  await page.waitForSelector('[data-testid="stat-tasks"]');
  return {
    tasks: await page.getAttribute('[data-testid="stat-tasks"]', "title"),
    streak: await page.getAttribute('[data-testid="stat-streak"]', "title"),
  };
}

for (const [zone] of ZONES) {
  test(`${zone}: tasks completed today are those of the local day, at 23:50`, async ({ newContext }) => {
    const page = await todayAt(newContext, zone, [2026, 7, 15, 23, 50]);
    await completedAt(page, [
      [2026, 7, 14, 23, 55],
      [2026, 7, 15, 0, 5],
      [2026, 7, 15, 10, 0],
      [2026, 7, 15, 18, 0],
      [2026, 7, 15, 23, 45],
    ]);
    assertEqual(await counts(page), { tasks: "4 tasks completed today", streak: "2 day streak" }, "counts at 23:50");
  });
}

for (const [zone, [y, m, d]] of ZONES) {
  test(`${zone}: a streak over the change of clocks counts local days`, async ({ newContext }) => {
    // Early on the day before, late on the day of the change, and the next morning: three local days
    // that no UTC day split reproduces in all three zones.
    const page = await todayAt(newContext, zone, [y, m, d + 1, 10, 0]);
    await completedAt(page, [
      [y, m, d - 1, 0, 30],
      [y, m, d, 23, 30],
      [y, m, d + 1, 9, 30],
    ]);
    assertEqual(await counts(page), { tasks: "1 tasks completed today", streak: "3 day streak" }, "counts the morning after");
  });
}
