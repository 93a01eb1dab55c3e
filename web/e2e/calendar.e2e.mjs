// The calendar in Chromium against the built page, in Europe/Berlin with an
// English locale and the clock on 14 February 2026: the address, the month
// grid, wheel paging, the week and day grids, editing a series, a zone change,
// and the compact layout.
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

const ZONE = "Europe/Berlin";
const NOW = new Date("2026-02-14T10:00:00+01:00");

/** A context in the pinned zone and locale whose clock starts at NOW. */
async function calendarContext(newContext, { width = 1280, height = 900, timezoneId = ZONE } = {}) {
  const zone = timezoneId === null ? {} : { timezoneId };
  const ctx = await newContext({ viewport: { width, height }, ...zone, locale: "en-US", hasTouch: width < 768 });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  await ctx.clock.install({ time: NOW });
  return ctx;
}

async function openCalendar(ctx, path) {
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(path);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForSelector('[data-testid="calendar"], [data-testid="compact-calendar"]');
  return page;
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

/** Creates events given as [title, [y, m, d, h, min], [y, m, d, h, min], extra] in the page's local time. */
const seedEvents = (page, list) =>
  inStore(
    page,
    async (store, items) => {
      for (const [title, s, e, extra] of items) {
        await store.createEvent({ title, startTime: new Date(s[0], s[1] - 1, s[2], s[3], s[4]), endTime: new Date(e[0], e[1] - 1, e[2], e[3], e[4]), ...(extra ?? {}) });
      }
    },
    list,
  );

/** The stored events as plain local texts. */
const storedEvents = (page) =>
  inStore(page, (store) =>
    store.getEvents().then((es) =>
      es.map((e) => ({ title: e.title, start: e.startTime.toString().slice(0, 21), end: e.endTime.toString().slice(0, 21), recurrence: e.recurrence, timezone: e.timezone })),
    ),
  );

const search = (page) => Object.fromEntries(new URL(page.url()).searchParams);
const title = (page) => page.textContent('[data-testid="calendar-title"]');
const cell = (key) => `[data-testid="month-day"][data-date="${key}"]`;

async function seededCalendar(newContext, path, events, options) {
  const ctx = await calendarContext(newContext, options);
  const page = await openCalendar(ctx, path);
  await seedEvents(page, events);
  await page.reload();
  await page.waitForSelector('[data-testid="calendar"], [data-testid="compact-calendar"]');
  return page;
}

test("a view the calendar does not have opens the month and the address is corrected; Back returns", async ({ newContext }) => {
  const ctx = await calendarContext(newContext);
  const page = await openCalendar(ctx, "/calendar?devapi&view=year&date=2026-02-14");
  await page.waitForSelector('[data-testid="month-view"]');
  assertEqual(await title(page), "February 2026", "title");
  await waitForAsync(page, () => new URL(location.href).searchParams.get("view") === "month");
  assertEqual(search(page).date, "2026-02-14", "date in the address");
  await page.click('button[aria-label="Next"]');
  await page.click('button[aria-label="Next"]');
  await page.waitForFunction(() => new URL(location.href).searchParams.get("date") === "2026-04-14");
  await page.goBack();
  await page.waitForFunction(() => document.querySelector('[data-testid="calendar-title"]').textContent === "March 2026");
  assertEqual(search(page).date, "2026-03-14", "date after Back");
});

test("a busy day shows three chips and +2 more; a weekly Friday series is marked on every Friday shown", async ({ newContext }) => {
  const busy = Array.from({ length: 5 }, (_, i) => [`Busy ${i}`, [2026, 2, 10, 8 + i, 0], [2026, 2, 10, 9 + i, 0]]);
  const page = await seededCalendar(newContext, "/calendar?devapi&date=2026-02-14&view=month", [
    ...busy,
    ["Friday review", [2026, 1, 2, 16, 0], [2026, 1, 2, 17, 0], { recurrence: "FREQ=WEEKLY" }],
  ]);
  await page.waitForSelector(`${cell("2026-02-10")} [data-testid="month-chip"]`);
  assertEqual(await page.locator(`${cell("2026-02-10")} [data-testid="month-chip"]`).count(), 3, "chips on the busy day");
  assert((await page.textContent(cell("2026-02-10"))).includes("+2 more"), "the more line");
  const marked = await page.$$eval('[data-testid="month-day"]', (cells) =>
    cells.filter((c) => c.querySelector('[aria-label="Repeats"]')).map((c) => c.dataset.date),
  );
  assertEqual(marked, ["2026-01-30", "2026-02-06", "2026-02-13", "2026-02-20", "2026-02-27"], "days with the repeat mark");
});

test("'+' on a past day opens 9:00 to 10:00, and the event is made", async ({ newContext }) => {
  const ctx = await calendarContext(newContext);
  const page = await openCalendar(ctx, "/calendar?devapi&date=2026-02-14&view=month");
  await page.hover(cell("2026-02-03"));
  await page.click(`${cell("2026-02-03")} button[aria-label="New event"]`);
  const times = await page.$$eval('[role="dialog"] [data-testid="time-picker"] input', (els) => els.map((e) => e.value));
  assertEqual(times, ["9:00 AM", "10:00 AM"], "times of the new event");
  await page.fill('[role="dialog"] input[aria-label="Event title"]', "Dentist");
  await page.click('[role="dialog"] button:text-is("Create")');
  await page.waitForSelector('[role="dialog"]', { state: "detached" });
  assertEqual(await storedEvents(page), [{ title: "Dentist", start: "Tue Feb 03 2026 09:00", end: "Tue Feb 03 2026 10:00", recurrence: null, timezone: ZONE }], "stored");
});

test("two wheel events 300 ms apart page once; one after 400 ms pages again", async ({ newContext }) => {
  const ctx = await calendarContext(newContext);
  const page = await openCalendar(ctx, "/calendar?devapi&date=2026-02-14&view=month");
  await ctx.clock.pauseAt(new Date("2026-02-14T10:05:00+01:00"));
  await page.mouse.move(640, 500);
  await page.mouse.wheel(0, 100);
  await ctx.clock.runFor(300);
  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => document.querySelector('[data-testid="calendar-title"]').textContent === "March 2026");
  await ctx.clock.runFor(150);
  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => document.querySelector('[data-testid="calendar-title"]').textContent === "April 2026");
  assertEqual(search(page).date, "2026-04-14", "date after two pages");
});

test("week and day blocks sit at their time; a click 300 px down a column opens the popover at 5:00", async ({ newContext }) => {
  const page = await seededCalendar(newContext, "/calendar?devapi&date=2026-02-11&view=week", [["Planning", [2026, 2, 11, 9, 0], [2026, 2, 11, 10, 30]]]);
  const box = async (sel) => page.$eval(sel, (el) => ({ top: el.offsetTop, height: el.offsetHeight }));
  await page.waitForSelector('[data-testid="week-block"]');
  assertEqual(await box('[data-testid="week-block"]'), { top: 504, height: 84 }, "week block");
  // 2 px inside its own day's column, past the column's 1 px line.
  const inset = await page.evaluate(() => {
    const block = document.querySelector('[data-testid="week-block"]').getBoundingClientRect();
    const col = document.querySelector('[data-testid="week-column"][data-date="2026-02-11"]').getBoundingClientRect();
    return { left: Math.round(block.left - col.left), right: Math.round(col.right - block.right) };
  });
  assertEqual(inset, { left: 3, right: 2 }, "week block inside its column");
  const column = page.locator('[data-testid="week-column"][data-date="2026-02-12"]');
  await column.click({ position: { x: 20, y: 300 } });
  const times = await page.$$eval('[data-testid="week-popover"] [data-testid="time-picker"] input', (els) => els.map((e) => e.value));
  assertEqual(times, ["5:00 AM", "6:00 AM"], "popover times");
  assertEqual((await box('[data-testid="week-popover"]')).top, 5 * 56, "popover top");
  await page.click('[data-testid="week-popover"] button:text-is("Cancel")');

  await page.click('button[aria-pressed]:text-is("Day")');
  await page.waitForSelector('[data-testid="day-block"]');
  assertEqual(await box('[data-testid="day-block"]'), { top: 504, height: 84 }, "day block");
});

test("paging the day view by its arrows keeps them in place, so pressing Next again never lands on Today", async ({ newContext }) => {
  const ctx = await calendarContext(newContext);
  // From a Wednesday in September: the longest long dates, then shorter ones.
  const page = await openCalendar(ctx, "/calendar?devapi&date=2026-09-30&view=day");
  const places = async () => page.evaluate(() => ["Previous", "Next"].map((name) => Math.round(document.querySelector(`button[aria-label="${name}"]`).getBoundingClientRect().left)));
  const first = await places();
  for (let i = 0; i < 8; i++) {
    const before = await title(page);
    await page.click('button[aria-label="Next"]');
    await waitForAsync(page, (t) => document.querySelector('[data-testid="calendar-title"]').textContent !== t, before);
    assertEqual(await places(), first, `arrows after ${(await title(page)).trim()}`);
  }
  assertEqual(search(page).date, "2026-10-08", "eight days on");
});

test("a month page shows each chip in its new event's colour at once, while a theme switch still fades the theme's colour", async ({ newContext }) => {
  // The first cell of February's grid is 26 January, of March's 23 February: its chip goes from red to the accent colour.
  const page = await seededCalendar(newContext, "/calendar?devapi&date=2026-02-14&view=month", [
    ["Red", [2026, 1, 26, 9, 0], [2026, 1, 26, 10, 0], { color: "#fa5252" }],
    ["Accent", [2026, 2, 23, 9, 0], [2026, 2, 23, 10, 0], { color: "var(--qm-accent-primary)" }],
  ]);
  await page.waitForSelector(`${cell("2026-01-26")} [data-testid="month-chip"]`);
  await page.click('button[aria-label="Next"]');
  await page.waitForSelector(`${cell("2026-02-23")} [data-testid="month-chip"]`);
  const fading = () =>
    page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(document.getAnimations().map((a) => a.effect.target.closest('[data-testid="month-chip"]')?.textContent ?? "").filter(Boolean)), 0))));
  assertEqual(await fading(), [], "chips fading after the page");
  // A theme switch: the accent chip follows it through the fade, the red one has nothing to fade.
  await page.evaluate(() => document.documentElement.style.setProperty("--qm-accent-primary", "#12b886"));
  const after = await fading();
  assert(after.length > 0 && after.every((t) => t.startsWith("Accent")), `chips fading after a theme switch: ${JSON.stringify(after)}`);
});

test("'Delete event' then 'Cancel' keeps the event", async ({ newContext }) => {
  const page = await seededCalendar(newContext, "/calendar?devapi&date=2026-02-11&view=day", [["Review", [2026, 2, 11, 14, 0], [2026, 2, 11, 15, 0]]]);
  await page.click('[data-testid="day-block"]');
  await page.click('button:has-text("Delete event")');
  await page.click('[data-testid="edit-panel"] button:text-is("Cancel") >> nth=1');
  await page.waitForSelector('button:has-text("Delete event")');
  assertEqual((await storedEvents(page)).length, 1, "events after Cancel");
});

test("editing the fifth occurrence's time moves the series", async ({ newContext }) => {
  const page = await seededCalendar(newContext, "/calendar?devapi&date=2026-01-14&view=month", [
    ["Yoga", [2026, 1, 2, 9, 0], [2026, 1, 2, 10, 0], { recurrence: "FREQ=WEEKLY", timezone: ZONE }],
  ]);
  await page.click(`${cell("2026-01-30")} [data-testid="month-chip"]`);
  await page.waitForSelector('[data-testid="series-notice"]');
  const start = page.locator('[role="dialog"] [data-testid="time-picker"] input').first();
  await start.click();
  await start.fill("11:15");
  await start.press("Enter");
  await page.click('[role="dialog"] button:text-is("Save changes")');
  await page.waitForSelector('[role="dialog"]', { state: "detached" });
  assertEqual(await storedEvents(page), [{ title: "Yoga", start: "Fri Jan 02 2026 11:15", end: "Fri Jan 02 2026 12:15", recurrence: "FREQ=WEEKLY", timezone: ZONE }], "series");
  // 2, 9, 16, 23 and 30 January, at the new time.
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="month-chip"]').length === 5);
});

test("a repeating event made in Europe/Berlin shows at the same instant in America/New_York", async ({ newContext }) => {
  // The zone is switched through the protocol, which refuses to replace a context's own zone.
  const ctx = await calendarContext(newContext, { timezoneId: null });
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Emulation.setTimezoneOverride", { timezoneId: ZONE });
  await openCalendar(ctx, "/calendar?devapi&date=2026-02-11&view=day");
  await page.click('[data-testid="day-column"]', { position: { x: 100, y: 9 * 56 + 10 } });
  await page.fill('[data-testid="day-inline-form"] input[aria-label="Event title"]', "Sync");
  await page.click('[data-testid="day-inline-form"] button:has-text("No repeat")');
  await page.click('[role="option"]:has-text("Weekly")');
  await page.click('[data-testid="day-inline-form"] button:text-is("Create")');
  await page.waitForSelector('[data-testid="day-block"]');
  assertEqual((await storedEvents(page))[0].timezone, ZONE, "stored zone");

  await cdp.send("Emulation.setTimezoneOverride", { timezoneId: "" });
  await cdp.send("Emulation.setTimezoneOverride", { timezoneId: "America/New_York" });
  await page.goto("/calendar?devapi&date=2026-02-18&view=day");
  await page.waitForSelector('[data-testid="day-block"]');
  assert((await page.textContent('[data-testid="day-block"]')).includes("3:00 AM – 4:00 AM"), "the next week's occurrence at 3:00 in New York");
  await page.click('[data-testid="day-block"]');
  assert((await page.textContent('[data-testid="edit-panel"]')).includes("Europe/Berlin"), "the event keeps its zone");
});

test("compact: March 2026 from 23 February, a swipe goes to April, '+ Event' creates from the dialog", async ({ newContext }) => {
  const ctx = await calendarContext(newContext, { width: 500, height: 900 });
  const page = await openCalendar(ctx, "/calendar?devapi&date=2026-03-10&view=month");
  const days = await page.$$eval('[data-testid="compact-day"]', (els) => els.map((e) => e.dataset.date));
  assertEqual([days.length, days[0], days[41]], [42, "2026-02-23", "2026-04-05"], "compact grid");

  await ctx.clock.pauseAt(new Date("2026-02-14T10:05:00+01:00"));
  const swipe = (dt) =>
    Promise.all([
      page.evaluate(() => {
        const el = document.querySelector('[data-testid="compact-month"]');
        const touch = new Touch({ identifier: 1, target: el, clientX: 300, clientY: 400 });
        el.dispatchEvent(new TouchEvent("touchstart", { touches: [touch], changedTouches: [touch], bubbles: true, composed: true }));
      }),
    ])
      .then(() => ctx.clock.runFor(dt))
      .then(() =>
        page.evaluate(() => {
          const el = document.querySelector('[data-testid="compact-month"]');
          const touch = new Touch({ identifier: 1, target: el, clientX: 220, clientY: 420 });
          el.dispatchEvent(new TouchEvent("touchend", { touches: [], changedTouches: [touch], bubbles: true, composed: true }));
        }),
      );
  await swipe(600);
  assertEqual(await page.textContent('[data-testid="compact-title"]'), "March 2026", "a slow swipe pages nothing");
  await swipe(300);
  await page.waitForFunction(() => document.querySelector('[data-testid="compact-title"]').textContent === "April 2026");
  await ctx.clock.resume();

  await page.click('[data-testid="compact-day"][data-date="2026-04-08"]');
  await page.click('[data-testid="compact-agenda"] button:text-is("+ Event")');
  await page.fill('[role="dialog"] input[aria-label="Event title"]', "Swim");
  await page.click('[role="dialog"] button:text-is("Create")');
  await page.waitForSelector('[role="dialog"]', { state: "detached" });
  assertEqual(await storedEvents(page), [{ title: "Swim", start: "Wed Apr 08 2026 09:00", end: "Wed Apr 08 2026 10:00", recurrence: null, timezone: ZONE }], "stored");
  await page.waitForSelector('[data-testid="timeline-block"]');
});
