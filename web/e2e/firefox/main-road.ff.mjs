// The main road in Firefox, as a new user walks it: the welcome, Today's journal typed and kept
// across a reload, a note with a table typed key by key (stored and exported exactly as typed),
// a task and its timer, the floating timer's Start, settings kept across a reload, and every view
// offline once the server is gone.
import { readFileSync } from "node:fs";
import path from "node:path";
import { DIST, serveBuild } from "../builds.mjs";
import { assert, assertEqual, clickText, downloaded, go, inStore, openIn, test, until } from "./harness.mjs";

const NBSP = "\u00a0";
const shown = (text) => JSON.stringify(text).replaceAll(NBSP, "⍽");

/**
 * Wraps the page's `Notification.requestPermission` before any script runs, recording for each
 * call whether it came inside a user's action (the only place Firefox accepts it).
 */
const recordPermissionAsks = (page) =>
  page.evaluateOnNewDocument(() => {
    const ask = Notification.requestPermission.bind(Notification);
    window.__asks = [];
    Notification.requestPermission = (...args) => {
      window.__asks.push(navigator.userActivation.isActive);
      return ask(...args);
    };
  });
const asks = (page) => page.evaluate(() => window.__asks);

/** The journal's stored text. */
const journal = (page) => inStore(page, (store) => store.getNotes().then((ns) => ns.find((n) => n.dailyDate)?.content ?? ""));

test("a first visit: the welcome, then Today's journal typed key by key is stored as typed and kept across a reload", async ({ newPage }) => {
  const errors = [];
  const page = await newPage("/?devapi", { freshProfile: true, errors });
  await recordPermissionAsks(page);
  await page.reload();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Your name (optional)");
  await page.keyboard.type("Lin");
  await page.keyboard.press("Enter");
  await clickText(page, "button", "Next");
  await clickText(page, "button", "Next");
  await clickText(page, "button", "Let's go");
  await page.waitForFunction(() => !document.querySelector('[data-testid="onboarding"]'));
  await page.waitForFunction(() => /, Lin!$/.test(document.querySelector('[data-testid="greeting"]')?.textContent ?? ""));

  await page.waitForFunction(() => document.querySelector('[data-testid="today"] .cm-content')?.innerText.includes("Morning"));
  await page.click('[data-testid="today"] .cm-content');
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  const typed = "\nTea | toast  and  a walk ";
  await page.keyboard.type(typed);
  // No wait for the auto-save: the reload must keep the text.
  await page.reload();
  await page.waitForFunction(() => window.__qm_store !== undefined);
  const stored = await until(async () => {
    const text = await journal(page);
    return text.endsWith(typed.trimEnd()) || text.endsWith(typed) ? text : null;
  }, "the journal keeps the typed line");
  assert(stored.endsWith(typed), `stored ending ${shown(stored.slice(-40))}`);
  assertEqual(await page.evaluate(() => localStorage.getItem("qm_user_name")), "Lin", "stored name");
  assertEqual(await asks(page), [], "notification permission asked at load");
  assertEqual(errors.filter((e) => /Notification/.test(e)), [], "notification errors");
});

test("a note with a table typed key by key keeps every space as typed, stored and exported; a U+00A0 typed as its own key stays", async ({ newPage, downloads }) => {
  const page = await newPage("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  const id = await inStore(page, (store) => store.createNote({ title: "Groceries", content: "Shopping\n\n\n\n" }).then((n) => n.id));
  await go(page, `/notes/${id}`);
  await page.waitForSelector(".cm-content");
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  for (const row of ["| Item | Qty |", "| --- | --- |", "| Green tea | 2 |"]) {
    await page.keyboard.press("ArrowDown");
    await page.keyboard.type(row);
  }
  await page.keyboard.press("ArrowDown");
  await page.keyboard.type("Total: 12");
  // AltGr-Space on many layouts: its own character, kept as such.
  await page.keyboard.press(NBSP);
  await page.keyboard.type("EUR");
  const expected = `Shopping\n| Item | Qty |\n| --- | --- |\n| Green tea | 2 |\nTotal: 12${NBSP}EUR`;
  const stored = await until(async () => {
    const text = await inStore(page, (store, noteId) => store.getNote(noteId).then((n) => n.content), id);
    return text === expected ? text : null;
  }, `the note holds ${shown(expected)}`).catch(async (error) => {
    const text = await inStore(page, (store, noteId) => store.getNote(noteId).then((n) => n.content), id);
    throw new Error(`${error.message}; it holds ${shown(text)}`);
  });
  assertEqual(stored, expected, "stored note");

  await go(page, "/export");
  await page.waitForFunction(() => document.querySelector('[data-testid="export-count"]')?.textContent.includes("1 of 1"));
  await page.click('[data-testid="export-format-markdown"]');
  await page.click('[data-testid="export-button"]');
  const file = await downloaded(downloads, /^Groceries.*\.md$/);
  const exported = readFileSync(path.join(downloads, file), "utf8");
  assert(exported.includes(expected), `exported file ${shown(exported)}`);
});

test("a task by quick add; its timer button on Tasks and on Today, and the floating timer's Start, ask for notifications inside the click", async ({ newPage }) => {
  const errors = [];
  const page = await newPage("/tasks?devapi", { errors });
  await recordPermissionAsks(page);
  await page.reload();
  await page.waitForSelector('input[placeholder="Add a task..."]');
  await page.click('input[placeholder="Add a task..."]');
  await page.keyboard.type("Water the ferns");
  await page.keyboard.press("Enter");
  const row = await page.waitForSelector('[data-testid="task-row"] ::-p-text(Water the ferns)');
  assertEqual(await inStore(page, (store) => store.getTasks().then((ts) => ts.map((t) => t.title))), ["Water the ferns"], "stored tasks");
  assertEqual(await asks(page), [], "asked at load");

  await row.hover();
  await page.click('[data-testid="task-row"] [title="Start timer"]');
  await page.waitForSelector('[data-testid="task-row"] [title="Timer running"]');
  const timer = await page.evaluate(() => JSON.parse(localStorage.getItem("qm:timer")));
  assertEqual([timer.status, timer.taskTitle], ["running", "Water the ferns"], "timer after the row's button");
  const afterRow = await asks(page);
  assertEqual(afterRow, [true], "asks from the Tasks row's button, each inside the user's action");

  // Once the browser has answered it is not asked again; while it has not, every start asks.
  const undecided = await page.evaluate(() => Notification.permission === "default");
  await page.click('[title="Reset"]');
  await inStore(page, (store) => store.createTask({ title: "Call the dentist", dueDate: new Date() }));
  await go(page, "/today");
  await page.waitForSelector('[data-testid="today"] [title="Start timer"]');
  await page.click('[data-testid="today"] [title="Start timer"]');
  await page.waitForSelector('[data-testid="today"] [title="Timer running"]');
  await page.click('[title="Reset"]');
  await clickText(page, "button", "Start");
  await page.waitForSelector("button ::-p-text(Pause)");
  assertEqual(await asks(page), undecided ? [true, true, true] : [true], "asks after the Today row's button and the timer's Start");
  assertEqual(errors.filter((e) => /Notification/.test(e)), [], "notification errors");
});

test("settings are kept: the Dark mode and the Sans font survive a reload", async ({ newPage }) => {
  const page = await newPage("/settings");
  await clickText(page, "button", "Dark");
  await clickText(page, "button", "Sans");
  await page.reload();
  await page.waitForSelector("h1 ::-p-text(Settings)");
  const kept = await page.evaluate(() => ({
    dark: document.documentElement.classList.contains("dark"),
    font: JSON.parse(localStorage.getItem("quillmoor_settings")).editorFont,
    pressed: [...document.querySelectorAll("button[aria-pressed=true]")].map((b) => b.textContent.trim()),
  }));
  assertEqual([kept.dark, kept.font], [true, "sans"], "theme and font after a reload");
  assert(kept.pressed.includes("Dark") && kept.pressed.includes("Sans"), `pressed: ${kept.pressed}`);
});

const ROUTES = ["/calendar", "/home", "/notes", "/tasks", "/tags/personal", "/settings", "/import", "/export", "/trash", "/dev/templates", "/today"];

test("offline: after one load every view opens with the server gone, and a reload comes up from the worker", async ({ browser }) => {
  const server = await serveBuild(DIST);
  const errors = [];
  const { page, context } = await openIn(browser, server.baseURL + "/", { errors });
  try {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    // The worker's install has stored every file of the build.
    await until(() => page.evaluate(async () => (await navigator.serviceWorker.ready).active?.state === "activated"), "the worker is active");
    await server.stop();
    for (const route of ROUTES) {
      await go(page, route);
      const state = await (
        await page.waitForFunction(() => {
          const main = document.querySelector("main[data-frame-content]");
          if (main?.querySelector('[data-testid="view-failed"], [data-testid="new-version"]')) return "failed";
          return main?.innerText.trim().length > 0 ? "view" : null;
        })
      ).jsonValue();
      assertEqual(state, "view", `${route} offline`);
    }
    await page.reload();
    await page.waitForSelector('[data-testid="today"]');
    assertEqual(errors, [], "page errors");
  } finally {
    await context.close();
    await server.stop().catch(() => {});
  }
});
