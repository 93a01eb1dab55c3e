// The focus timer in the built page: a focus period shortened to one minute
// runs to its end, shows the system notification and is scored by the frame.
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

/** Records each notification and audio context the page constructs, then lets the real one through. */
function recordSignals() {
  window.__shownNotifications = [];
  window.__audioContexts = 0;
  if (window.Notification) {
    window.Notification = new Proxy(window.Notification, {
      construct(target, args) {
        window.__shownNotifications.push({ title: args[0], ...(args[1] ?? {}) });
        return Reflect.construct(target, args);
      },
    });
  }
  if (window.AudioContext) {
    window.AudioContext = new Proxy(window.AudioContext, {
      construct(target, args) {
        window.__audioContexts++;
        return Reflect.construct(target, args);
      },
    });
  }
}

/** Total points of the activity log, read through the developer interface. */
async function focusActivity(page) {
  return page.evaluate(async () => {
    const store = window.__qm_store;
    const events = await store.getActivityEvents({ type: "focus_complete" });
    const stats = await store.getStats();
    return { events: events.map((e) => ({ points: e.points, metadata: e.metadata })), karma: stats.totalKarma };
  });
}

test("a shortened focus period completes, notifies and earns 8 points", async ({ newContext, outputDir }) => {
  const ctx = await newContext({ viewport: { width: 1280, height: 800 } });
  await ctx.grantPermissions(["notifications"]);
  await ctx.addInitScript(recordSignals);
  await ctx.addInitScript(() => {
    localStorage.setItem("qm_has_onboarded", "true");
    if (!localStorage.getItem("qm:timer")) {
      localStorage.setItem("qm:timer", JSON.stringify({ duration: 60, remaining: 60, settings: { focusMinutes: 1 } }));
    }
  });
  const page = await ctx.newPage();
  await page.clock.install();
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined, null, { timeout: 15_000 });

  await page.getByTitle("Open timer").click();
  await page.getByRole("button", { name: "Start", exact: true }).click();
  await page.getByRole("button", { name: "Pause", exact: true }).waitFor();
  const before = await focusActivity(page);
  assertEqual(before.events, [], "focus activity before the period ends");

  // The timer reads the wall clock, so one tick after the jump finds the period over.
  await page.clock.fastForward("01:01");
  await page.getByRole("button", { name: "Continue", exact: true }).waitFor({ timeout: 5_000 });
  await page.screenshot({ path: `${outputDir}/timer-completed.png` });

  const shown = await page.evaluate(() => window.__shownNotifications);
  assertEqual(
    shown.map(({ title, body, tag }) => ({ title, body, tag })),
    [{ title: "🎯 Focus session complete!", body: "Time for a break!", tag: "qm-timer" }],
    "notifications shown",
  );
  assertEqual(await page.evaluate(() => window.__audioContexts), 1, "chimes played");
  assertEqual(await page.getByText("Break", { exact: true }).count(), 1, "card shows the break next");

  await waitForAsync(page, async () => (await window.__qm_store.getActivityEvents({ type: "focus_complete" })).length > 0, null, { timeout: 5_000 });
  const after = await focusActivity(page);
  assertEqual(after.events, [{ points: 8, metadata: { durationSeconds: 60 } }], "focus activity recorded");
  assertEqual(after.karma - before.karma, 8, "karma gained");

  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("qm:timer")));
  assert(stored.status === "completed" && stored.mode === "break" && stored.completedSessions === 1, `stored state: ${JSON.stringify(stored)}`);
});

test("a period that ran out while the page was closed is scored after the reload", async ({ newContext }) => {
  const ctx = await newContext();
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined, null, { timeout: 15_000 });
  // A running 25-minute period that began an hour ago, written as the timer writes it.
  await page.evaluate(() => {
    const state = JSON.parse(localStorage.getItem("qm:timer") ?? "{}");
    const started = Date.now() - 3_600_000;
    localStorage.setItem("qm:timer", JSON.stringify({ ...state, status: "running", mode: "focus", duration: 1500, remaining: 1500, startedAt: started, taskId: null, taskTitle: null }));
  });
  await page.reload();
  await page.waitForFunction(() => window.__qm_store !== undefined, null, { timeout: 15_000 });
  await waitForAsync(page, async () => (await window.__qm_store.getActivityEvents({ type: "focus_complete" })).length > 0, null, { timeout: 5_000 });
  const { events } = await focusActivity(page);
  assertEqual(events, [{ points: 8, metadata: { durationSeconds: 1500 } }], "focus activity recorded once");
  await page.getByRole("button", { name: "Continue", exact: true }).waitFor({ timeout: 5_000 });
});

test("by keyboard: the Timer button opens the card with the focus on Start; Escape and Minimize give the focus back; a task's timer leaves the focus in the list", async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 1280, height: 800 } });
  const page = await ctx.newPage();
  await page.goto("/tasks?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined, null, { timeout: 15_000 });
  await page.evaluate(() => window.__qm_store.createTask({ title: "Pay rent" }));
  await page.reload();
  await page.getByText("Pay rent").waitFor();
  const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent.trim() ?? "");
  const card = page.getByRole("group", { name: "Focus timer" });
  const pill = page.getByTitle("Open timer");
  assertEqual(await pill.getAttribute("aria-expanded"), "false", "the Timer button tells it opens something");

  await pill.focus();
  await page.keyboard.press("Enter");
  assertEqual(await focused(), "Start", "focus on opening");
  const bar = page.getByRole("progressbar", { name: "Focus progress" });
  assertEqual(await bar.getAttribute("aria-valuetext"), "Not started", "the bar before a start");
  await page.keyboard.press("Escape");
  await card.waitFor({ state: "detached" });
  assertEqual(await focused(), "Timer", "focus back on the Timer button");

  // The card opening by itself for a task does not take the focus from the list.
  await page.getByText("Pay rent").hover();
  await page.getByRole("button", { name: "Start timer for Pay rent" }).focus();
  await page.keyboard.press("Enter");
  await card.waitFor();
  assertEqual(await focused(), "Timer running for Pay rent", "focus stays on the task's timer button");
  assert(/^\d\d:\d\d left$/.test(await bar.getAttribute("aria-valuetext")), "the bar tells the time left");

  await card.getByTitle("Minimize").click();
  await card.waitFor({ state: "detached" });
  assert(/^Timer \d\d:\d\d$/.test(await focused()), `focus back on the Timer button, named with its time: ${await focused()}`);
});
