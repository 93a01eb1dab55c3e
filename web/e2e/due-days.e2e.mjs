// A date-only due date keeps its day across zones, in Chromium: a task set due
// Saturday 19 December in Auckland, backed up and restored in another zone, is
// due that Saturday in the task list, Today and the calendar there.
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

const SET_AT = new Date("2026-12-10T10:00:00+13:00");

async function zonePage(newContext, zone, path, now) {
  const ctx = await newContext({ viewport: { width: 1280, height: 800 }, timezoneId: zone, locale: "en-US", acceptDownloads: true });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.clock.setFixedTime(now);
  await page.goto(path);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  return page;
}

/** In Auckland, a task set due Saturday 19 December through the date field; the backup file's path. */
async function backupFromAuckland(newContext) {
  const page = await zonePage(newContext, "Pacific/Auckland", "/tasks?devapi", SET_AT);
  await page.evaluate(() => window.__qm_store.createTask({ title: "Pack the tent" }));
  await page.reload();
  await page.waitForSelector('[data-testid="tasks-view"]');
  const row = page.locator('[data-testid="task-row"]', { hasText: "Pack the tent" });
  await row.getByTestId("task-title").click();
  await row.locator("[data-date-picker]").getByTitle("Pick date").click();
  await page.locator('[data-date-popup] [data-day="2026-12-19"]').click();
  await waitForAsync(page, () => window.__qm_store.getTasks().then((ts) => ts[0]?.dueDay === "2026-12-19"));
  await page.goto("/settings?devapi");
  const download = page.waitForEvent("download");
  await page.getByTestId("export-button").click();
  return (await download).path();
}

for (const zone of ["Europe/Berlin", "America/Los_Angeles", "Pacific/Auckland"]) {
  test(`a task due Saturday 19 December set in Auckland is due that Saturday after a restore in ${zone}`, async ({ newContext }) => {
    const file = await backupFromAuckland(newContext);
    // Saturday morning there.
    const page = await zonePage(newContext, zone, "/settings?devapi", Date.UTC(2026, 11, 19, 12));
    const saturdayMorning = await page.evaluate(() => new Date(2026, 11, 19, 9).getTime());
    await page.clock.setFixedTime(saturdayMorning);
    await page.reload();
    await page.getByTestId("restore-file").setInputFiles(file);
    await page.getByTestId("restore-note").filter({ hasText: "Added" }).waitFor();

    const due = await page.evaluate(() => window.__qm_store.getTasks().then(([t]) => [t.dueDay, t.dueDate.getDay(), t.dueDate.getDate(), t.dueDate.getHours()]));
    assertEqual(due, ["2026-12-19", 6, 19, 0], "the restored due date, read here");

    await page.goto("/tasks?devapi");
    await page.waitForSelector('[data-testid="tasks-view"]');
    await page.locator('[data-tab="today"]').click();
    const row = page.locator('[data-testid="task-row"]', { hasText: "Pack the tent" });
    await row.waitFor();
    const label = await row.getByTestId("due-label").textContent();
    assert(!/overdue|yesterday|tomorrow/i.test(label), `due label on the day: ${label}`);

    await page.goto("/?devapi");
    await page.locator('[data-testid="due-task"]', { hasText: "Pack the tent" }).waitFor();

    // The month view counts each day's open tasks.
    await page.goto("/calendar?devapi&date=2026-12-19&view=month");
    const count = (key) => page.locator(`[data-testid="month-day"][data-date="${key}"] [data-testid="task-count"]`);
    await count("2026-12-19").waitFor();
    assertEqual(await count("2026-12-19").innerText(), "1", "open tasks on Saturday");
    assertEqual(await count("2026-12-18").count(), 0, "open tasks on Friday");
  });
}
