// Today's day in Chromium: a Today left open moves to the new day at midnight, with the text typed
// just before it written to the old day's entry (on ordinary nights and nights the clocks change);
// and with a Settings zone 13 h from the computer's, the header, the journal and the counts keep
// one day, the computer's.
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

/** The instant of the wall time [y, m, d, h, min, s, ms] in `zone`, computed here. */
function wallInstant(zone, [y, m, d, h = 0, min = 0, s = 0, ms = 0]) {
  const asUtc = Date.UTC(y, m - 1, d, h, min, s, ms);
  const parts = (t) =>
    Object.fromEntries(
      new Intl.DateTimeFormat("en-US", { timeZone: zone, hourCycle: "h23", year: "numeric", month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric" })
        .formatToParts(new Date(t))
        .map((p) => [p.type, Number(p.value)]),
    );
  let guess = asUtc;
  for (let i = 0; i < 3; i++) {
    const p = parts(guess);
    const shown = Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second, ms);
    guess += asUtc - shown;
  }
  return guess;
}

async function open(ctx) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  return page;
}

const journalNotes = (page) =>
  page.evaluate(async () =>
    (await window.__qm_store.getNotes())
      .filter((n) => n.dailyDate)
      .map((n) => ({ id: n.id, day: n.dailyDate, content: n.content }))
      .sort((a, b) => a.day.localeCompare(b.day)),
  );
const editorText = (page) => page.evaluate(() => window.__qm_editorView?.state.doc.toString() ?? document.querySelector(".cm-content").innerText);
const weekday = (page, [y, m, d]) => page.evaluate(([a, b, c]) => new Date(a, b - 1, c).toLocaleDateString(undefined, { weekday: "long" }), [y, m, d]);

async function typeAtEnd(page, text) {
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(text);
}

const NIGHTS = [
  // [zone, the evening (y, m, d), the next day]
  ["Europe/Berlin", [2026, 5, 12], [2026, 5, 13]],
  ["Europe/Berlin", [2026, 3, 28], [2026, 3, 29]],
  ["Europe/Berlin", [2026, 10, 24], [2026, 10, 25]],
  ["America/New_York", [2026, 3, 7], [2026, 3, 8]],
];

for (const [zone, evening, next] of NIGHTS) {
  test(`${zone}, the night after ${evening.join("-")}: Today moves to the new day at midnight, the last words written to the old day`, async ({ newContext }) => {
    const ctx = await newContext({ viewport: { width: 1200, height: 900 }, timezoneId: zone, locale: "en-US" });
    const page = await open(ctx);
    await page.clock.install({ time: wallInstant(zone, [...evening, 23, 59, 0]) });
    await page.goto("/?devapi");
    await page.waitForFunction(() => window.__qm_store !== undefined);
    await waitForAsync(page, async () => (await window.__qm_store.getNotes()).some((n) => n.dailyDate));
    await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.trim().length > 0);
    const evening_ = "\nEvening words.";
    await typeAtEnd(page, evening_);
    await waitForAsync(page, async (t) => (await window.__qm_store.getNotes()).some((n) => n.dailyDate && n.content.endsWith(t)), evening_);
    const [oldEntry] = await journalNotes(page);

    // The words are typed 400 ms before midnight with the clock held, so that midnight comes inside the save's quiet time.
    await page.clock.pauseAt(wallInstant(zone, [...evening, 23, 59, 59, 600]));
    const late = "\nLate thoughts before midnight.";
    await typeAtEnd(page, late);
    await page.clock.runFor(2000);
    await page.clock.resume();

    const newWeekday = await weekday(page, next);
    await page.waitForFunction((w) => document.querySelector('[data-testid="today-date"]').textContent.includes(w), newWeekday);
    await waitForAsync(page, async () => (await window.__qm_store.getNotes()).filter((n) => n.dailyDate).length === 2);
    const early = "\nFirst words of the new day.";
    await typeAtEnd(page, early);
    await waitForAsync(page, async (t) => (await window.__qm_store.getNotes()).some((n) => n.dailyDate && n.content.endsWith(t)), early);

    const [old, fresh] = await journalNotes(page);
    const key = ([y, m, d]) => `${y}-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`;
    assertEqual([old.day, fresh.day], [key(evening), key(next)], "entry days");
    assertEqual(old.content, oldEntry.content + late, "the old day's entry");
    assert(fresh.content.endsWith(early) && !fresh.content.includes(late.trim()), `the new day's entry: ${JSON.stringify(fresh.content)}`);
    await page.waitForFunction((t) => document.querySelector(".cm-content").innerText.includes(t), early.trim());
    assert(!(await editorText(page)).includes(late.trim()), "the editor shows the new day's entry only");
    assert(await page.getByRole("button", { name: "Add task for today" }).isVisible(), "the due list's add is for today");
    // One journal write on each of the computer's days (the one at midnight is the new day's).
    const writeDays = await page.evaluate(() =>
      window.__qm_store.getActivityEvents({ type: "journal_write" }).then((es) =>
        es.map((e) => new Date(e.timestamp)).map((d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`).sort(),
      ),
    );
    assertEqual(writeDays, [key(evening), key(next)], "the days of the journal writes");
  });
}

test("a Settings zone 13 h from the computer's leaves Today's counts and streak on the computer's day", async ({ newContext }) => {
  // In January Berlin is at UTC+1 and Kiritimati at UTC+14: at 11:30 in Berlin it is already tomorrow there.
  const zone = "Europe/Berlin";
  const ctx = await newContext({ viewport: { width: 1200, height: 900 }, timezoneId: zone, locale: "en-US" });
  await ctx.addInitScript(() => localStorage.setItem("quillmoor_settings", JSON.stringify({ timezone: "Pacific/Kiritimati" })));
  const page = await open(ctx);
  await page.clock.setFixedTime(wallInstant(zone, [2026, 1, 15, 9, 0]));
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.evaluate(async (yesterday) => {
    await window.__qm_store.createTask({ title: "Water the plants", dueDay: "2026-01-15" });
    await window.__qm_store.putActivity({ id: "yesterday", type: "journal_write", points: 5, timestamp: yesterday, metadata: { noteId: "n" } });
  }, new Date(wallInstant(zone, [2026, 1, 14, 20, 0])).toISOString());
  await page.reload();
  await page.getByTestId("due-task").filter({ hasText: "Water the plants" }).getByRole("button", { name: "Mark Water the plants as done" }).click();
  await waitForAsync(page, async () => (await window.__qm_store.getActivityEvents({ type: "task_complete" })).length === 1);

  const shown = async () => {
    await page.reload();
    await page.waitForSelector('[data-testid="stat-tasks"]');
    return {
      day: await page.evaluate(() => document.querySelector('[data-testid="today-date"]').textContent),
      tasks: await page.getAttribute('[data-testid="stat-tasks"]', "title"),
      streak: await page.getAttribute('[data-testid="stat-streak"]', "title"),
      journal: await page.evaluate(async () => (await window.__qm_store.getNotes()).filter((n) => n.dailyDate).map((n) => n.dailyDate)),
    };
  };
  const thursday = "Thursday, January 15, 2026";
  const want = { day: thursday, tasks: "1 tasks completed today", streak: "2 day streak", journal: ["2026-01-15"] };
  const morning = await shown();
  assertEqual({ ...morning, day: morning.day.replace(/\s+/g, " ").trim() }, want, "at 09:00 in Berlin");
  await page.clock.setFixedTime(wallInstant(zone, [2026, 1, 15, 11, 30]));
  const later = await shown();
  assertEqual({ ...later, day: later.day.replace(/\s+/g, " ").trim() }, want, "at 11:30 in Berlin, the next day in Kiritimati");
});
