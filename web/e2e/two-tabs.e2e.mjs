// Two tabs of one profile in Chromium writing to the same store in a seeded
// random interleaving: after the other tab's write is announced, each tab's
// next read shows it, and at the end no write of either tab is lost.
// QM_TABS_SEED and QM_TABS_STEPS choose a longer or another run.
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";
import { freshContext, openNote, storedContent } from "./note-page.mjs";

const SEED = Number(process.env.QM_TABS_SEED ?? 20);
const STEPS = Number(process.env.QM_TABS_STEPS ?? 60);

// The same generator as src/test-kit/seeded-random.ts, which plain Node cannot import.
function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

async function openTab(ctx) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/settings?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  // Counts the write announcements this tab has received; the store's own
  // channel was made first, so it has handled each one before this count moves.
  await page.evaluate(() => {
    window.__heard = 0;
    new BroadcastChannel("quillmoor-store-writes").onmessage = () => window.__heard++;
  });
  return page;
}

const heard = (page) => page.evaluate(() => window.__heard);

// What both tabs must read: the records this test made, by id.
const readBack = (page) =>
  inStore(page, async (store) => {
    const notes = (await store.getNotes()).filter((n) => n.title.startsWith("tab")).map((n) => [n.id, `${n.title}|${n.content}`]);
    const tasks = (await store.getTasks()).filter((t) => t.title.startsWith("tab")).map((t) => [t.id, `${t.title}|${t.completed}`]);
    return { notes: Object.fromEntries(notes.sort()), tasks: Object.fromEntries(tasks.sort()) };
  });

const sorted = (map) => Object.fromEntries(Object.entries(map).sort(([a], [b]) => (a < b ? -1 : 1)));

test(`two tabs write in a random interleaving and lose nothing (seed ${SEED}, ${STEPS} steps)`, async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 1000, height: 800 } });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const tabs = [await openTab(ctx), await openTab(ctx)];
  const random = seededRandom(SEED);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const model = { notes: {}, tasks: {} };
  const log = [];

  for (let step = 0; step < STEPS; step++) {
    const t = random() < 0.5 ? 0 : 1;
    const tab = tabs[t];
    const other = tabs[1 - t];
    const noteIds = Object.keys(model.notes);
    const taskIds = Object.keys(model.tasks);
    const roll = random();
    const before = await heard(other);
    let wrote = true;
    if (roll < 0.2 || noteIds.length === 0) {
      const title = `tab${t} note ${step}`;
      const note = await inStore(tab, (s, a) => s.createNote({ title: a, content: "" }), title);
      model.notes[note.id] = `${title}|`;
      log.push(`${step}: tab ${t} creates note ${note.id}`);
    } else if (roll < 0.45) {
      // Title in one step and text in another, from either tab: a write made from a stale copy would undo the other.
      const id = pick(noteIds);
      const [title, content] = model.notes[id].split("|");
      const patch = random() < 0.5 ? { title: `tab${t} title ${step}` } : { content: `text ${step} from tab ${t}` };
      await inStore(tab, (s, a) => s.updateNote(a.id, a.patch), { id, patch });
      model.notes[id] = `${patch.title ?? title}|${patch.content ?? content}`;
      log.push(`${step}: tab ${t} updates note ${id} ${JSON.stringify(patch)}`);
    } else if (roll < 0.55) {
      const id = pick(noteIds);
      await inStore(tab, (s, a) => s.deleteNote(a), id);
      delete model.notes[id];
      log.push(`${step}: tab ${t} deletes note ${id}`);
    } else if (roll < 0.7 || taskIds.length === 0) {
      const title = `tab${t} task ${step}`;
      const task = await inStore(tab, (s, a) => s.createTask({ title: a }), title);
      model.tasks[task.id] = `${title}|false`;
      log.push(`${step}: tab ${t} creates task ${task.id}`);
    } else if (roll < 0.8) {
      const id = pick(taskIds);
      const completed = model.tasks[id].endsWith("|false");
      await inStore(tab, (s, a) => s.updateTask(a.id, { completed: a.completed }), { id, completed });
      model.tasks[id] = `${model.tasks[id].split("|")[0]}|${completed}`;
      log.push(`${step}: tab ${t} sets task ${id} completed=${completed}`);
    } else {
      wrote = false;
      const seen = await readBack(tab);
      assertEqual(seen, { notes: sorted(model.notes), tasks: sorted(model.tasks) }, `step ${step}, tab ${t} reads\n${log.join("\n")}`);
      log.push(`${step}: tab ${t} reads`);
    }
    if (wrote) {
      await other.waitForFunction((n) => window.__heard > n, before);
      const seen = await readBack(other);
      assertEqual(seen, { notes: sorted(model.notes), tasks: sorted(model.tasks) }, `step ${step}, tab ${1 - t} reads the write\n${log.join("\n")}`);
    }
  }
  const expected = { notes: sorted(model.notes), tasks: sorted(model.tasks) };
  assert(Object.keys(expected.notes).length > 0 && Object.keys(expected.tasks).length > 0, "the run wrote notes and tasks");
  for (const tab of tabs) {
    await tab.reload();
    await tab.waitForFunction(() => window.__qm_store !== undefined);
    assertEqual(await readBack(tab), expected, "after a reload");
    assertEqual((await tab.evaluate(() => window.__qm.checkIntegrity())).problems, [], "integrity problems");
  }
});

test("two tabs opening Today together make one journal entry and one personal tag", async ({ newContext }) => {
  for (let round = 0; round < 5; round++) {
    const ctx = await newContext({ viewport: { width: 1000, height: 800 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const tabs = [await ctx.newPage(), await ctx.newPage()];
    await Promise.all(tabs.map((tab) => tab.goto("/?devapi")));
    await Promise.all(tabs.map((tab) => tab.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"))));
    const tags = await inStore(tabs[0], (s) => s.getTags().then((ts) => ts.map((t) => t.name)));
    assertEqual(tags, ["personal"], `round ${round}: tags`);
    const report = await tabs[1].evaluate(() => window.__qm.checkIntegrity());
    assertEqual([report.problems, report.counts.notes], [[], 1], `round ${round}: integrity problems and notes`);
    await ctx.close();
  }
});

// ---- Editing one note in two tabs: every word typed ends in the note or its conflicted copy.

const BASE = "one\ntwo\nthree";

/** Opens the note in a second tab of the same profile. */
async function secondTab(ctx, id) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(`/notes/${id}?devapi`);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("three"));
  return page;
}

/** Puts the cursor at the end of line `line` (1-based) of the editor. */
async function toLineEnd(page, line) {
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+Home");
  for (let i = 1; i < line; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("End");
}

/** Types `text` at the end of line `line` (1-based) of the editor. */
async function typeAtLineEnd(page, line, text) {
  await toLineEnd(page, line);
  await page.keyboard.type(text);
}

/** Types into both tabs at once, each at its cursor, well inside one save delay. */
const typeInBoth = (a, textA, b, textB) => Promise.all([a.keyboard.type(textA), b.keyboard.type(textB)]);

const shownText = (page) => page.evaluate(() => document.querySelector(".cm-content").innerText);
/** Waits until the page's editor shows every word; says what it showed and what is stored when it never does. */
async function waitShown(page, words) {
  try {
    await page.waitForFunction((ws) => ws.every((w) => document.querySelector(".cm-content")?.innerText.includes(w)), words, { timeout: 30_000 });
  } catch (error) {
    const shown = await shownText(page).catch(() => "(no editor)");
    const stored = await allNotes(page).catch(() => "(no store)");
    throw new Error(`expected ${JSON.stringify(words)} shown; shown ${JSON.stringify(shown)}, stored ${JSON.stringify(stored)}`, { cause: error });
  }
}

/** Every note's title and text, the journal aside. */
const allNotes = (page) => page.evaluate(() => window.__qm_store.getNotes().then((ns) => ns.map((n) => ({ title: n.title, content: n.content, daily: n.dailyDate }))));

async function waitStoredWords(page, id, words) {
  await waitForAsync(page, async ([noteId, ws]) => {
    const n = await window.__qm_store.getNote(noteId);
    return ws.every((w) => n.content.includes(w));
  }, [id, words]);
}

test("two tabs on one note: A types, B follows and types, both end with both lines", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page: a, id } = await openNote(ctx, "Plan", BASE);
  const b = await secondTab(ctx, id);
  await typeAtLineEnd(a, 1, " alpha");
  await waitStoredWords(a, id, ["alpha"]);
  await waitShown(b, ["one alpha"]);
  // B took the stored text without an edit of its own: nothing more is written from it.
  await typeAtLineEnd(b, 3, " beta");
  await waitStoredWords(a, id, ["alpha", "beta"]);
  await waitShown(a, ["one alpha", "three beta"]);
  assertEqual(await storedContent(a, id), "one alpha\ntwo\nthree beta", "stored text");
  assertEqual((await allNotes(a)).length, 1, "notes (no conflicted copy)");
});

test("two tabs on one note type inside one save delay on different lines: the lines are merged", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page: a, id } = await openNote(ctx, "Plan", BASE);
  const b = await secondTab(ctx, id);
  await toLineEnd(a, 1);
  await toLineEnd(b, 3);
  await typeInBoth(a, " alpha", b, " beta");
  await waitStoredWords(a, id, ["alpha", "beta"]);
  for (const page of [a, b]) await waitShown(page, ["one alpha", "three beta"]);
  assertEqual(await storedContent(b, id), "one alpha\ntwo\nthree beta", "stored text");
  assertEqual((await allNotes(a)).length, 1, "notes (no conflicted copy)");
});

test("two tabs on one note type inside one save delay on the same line: a conflicted copy keeps the other text and both tabs link to it", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page: a, id } = await openNote(ctx, "Plan", BASE);
  const b = await secondTab(ctx, id);
  await toLineEnd(a, 2);
  await toLineEnd(b, 2);
  await typeInBoth(a, " alpha", b, " beta");
  for (const page of [a, b]) await page.getByTestId("conflict-notice").waitFor({ timeout: 10_000 });
  const notes = await allNotes(a);
  assertEqual(notes.length, 2, `notes ${JSON.stringify(notes)}`);
  const note = notes.find((n) => n.title === "Plan");
  const copy = notes.find((n) => n.title !== "Plan");
  assert(/^Plan \(conflicted copy \d{4}-\d{2}-\d{2} \d{2}:\d{2}\)$/.test(copy.title), `copy title ${copy.title}`);
  assertEqual([note.content, copy.content].sort(), ["one\ntwo alpha\nthree", "one\ntwo beta\nthree"], "the note and its copy");
  // Both tabs show the stored note, and the notice leads to the copy.
  for (const page of [a, b]) await waitShown(page, [note.content.split("\n")[1]]);
  await b.getByTestId("conflict-notice").getByRole("button", { name: copy.title }).click();
  await b.waitForURL(/\/notes\/[0-9a-f]+/);
  await waitShown(b, [copy.content.split("\n")[1]]);
  assert((await shownText(b)) !== (await shownText(a)), "B shows the copy");
});

test("two tabs on one note: B types and closes at once, then A reloads: every word is kept and shown", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page: a, id } = await openNote(ctx, "Plan", BASE);
  const b = await secondTab(ctx, id);
  await typeAtLineEnd(a, 1, " alpha");
  await waitShown(b, ["one alpha"]);
  await typeAtLineEnd(b, 3, " beta");
  // Closed once the text shows: keys still on their way to a loaded page are never typed at all.
  await waitShown(b, ["three beta"]);
  await b.close({ runBeforeUnload: true });
  await waitShown(a, ["one alpha", "three beta"]);
  // A types right before its reload, inside the save delay.
  await typeAtLineEnd(a, 2, " gamma");
  await waitShown(a, ["two gamma"]);
  await a.reload();
  await a.waitForFunction(() => window.__qm_store !== undefined);
  await waitShown(a, ["one alpha", "two gamma", "three beta"]);
  await waitStoredWords(a, id, ["alpha", "beta", "gamma"]);
  const notes = await allNotes(a);
  assertEqual(notes.length, 1, `notes (no conflicted copy): ${JSON.stringify(notes)}`);
});

test("two tabs on one note type on different lines and close before their saves land: a third tab shows and stores both", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page: a, id } = await openNote(ctx, "Plan", BASE);
  const b = await secondTab(ctx, id);
  // Neither page's save lands, as when both are closed before their writes reach the disk:
  // each page's copy in local storage is all there is of its text.
  for (const page of [a, b]) await page.evaluate(() => (window.__qm_store.updateNote = () => new Promise(() => {})));
  await typeAtLineEnd(a, 1, " alpha");
  await typeAtLineEnd(b, 3, " beta");
  await waitShown(a, ["one alpha"]);
  await waitShown(b, ["three beta"]);
  await Promise.all([a.close({ runBeforeUnload: true }), b.close({ runBeforeUnload: true })]);
  const c = await secondTab(ctx, id);
  await waitShown(c, ["one alpha", "three beta"]);
  await waitStoredWords(c, id, ["alpha", "beta"]);
});

test("two tabs on Today type on the same line of the journal: the copy is an ordinary note, the day keeps one journal", async ({ newContext }) => {
  const ctx = await freshContext(newContext, { width: 1000, height: 800 });
  const tabs = [await ctx.newPage(), await ctx.newPage()];
  for (const tab of tabs) {
    tab.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
    await tab.goto("/?devapi");
    await tab.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"));
  }
  const [a, b] = tabs;
  for (const page of tabs) {
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+End");
  }
  await typeInBoth(a, "\nfrom tab a", b, "\nfrom tab b");
  for (const page of tabs) await page.getByTestId("conflict-notice").waitFor({ timeout: 10_000 });
  const notes = await allNotes(a);
  assertEqual(notes.filter((n) => n.daily).length, 1, "journal entries of the day");
  const copy = notes.find((n) => !n.daily);
  assert(copy && copy.title.includes("(conflicted copy "), `copy ${JSON.stringify(copy?.title)}`);
  const journal = notes.find((n) => n.daily);
  assertEqual([journal.content.includes("from tab a") || journal.content.includes("from tab b"), copy.content.includes("from tab a") || copy.content.includes("from tab b")], [true, true], "both texts kept");
  assert(!(journal.content.includes("from tab a") && journal.content.includes("from tab b")), "the journal is one tab's text");
  assertEqual((await a.evaluate(() => window.__qm.checkIntegrity())).problems, [], "integrity problems");
});

// ---- One timer and one score per profile.

/** Counts the notifications and audio contexts a page makes (a chime makes one). */
function countSignals() {
  window.__notifications = 0;
  window.__chimes = 0;
  if (window.Notification) {
    window.Notification = new Proxy(window.Notification, {
      construct(target, args) {
        window.__notifications++;
        return Reflect.construct(target, args);
      },
    });
  }
  if (window.AudioContext) {
    window.AudioContext = new Proxy(window.AudioContext, {
      construct(target, args) {
        window.__chimes++;
        return Reflect.construct(target, args);
      },
    });
  }
}

const activityOf = (page, type) => page.evaluate((t) => window.__qm_store.getActivityEvents({ type: t }).then((es) => es.length), type);

test("two tabs on a fixed clock through a whole focus period: one completion, one notification, one chime", async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 1280, height: 800 } });
  await ctx.grantPermissions(["notifications"]);
  await ctx.addInitScript(countSignals);
  await ctx.addInitScript(() => {
    localStorage.setItem("qm_has_onboarded", "true");
    if (!localStorage.getItem("qm:timer")) localStorage.setItem("qm:timer", JSON.stringify({ duration: 60, remaining: 60, settings: { focusMinutes: 1 } }));
  });
  await ctx.clock.install();
  const tabs = [await ctx.newPage(), await ctx.newPage()];
  for (const tab of tabs) {
    await tab.goto("/?devapi");
    await tab.waitForFunction(() => window.__qm_store !== undefined, null, { timeout: 15_000 });
    await tab.getByTitle("Open timer").click();
  }
  await tabs[0].getByRole("button", { name: "Start", exact: true }).click();
  // The other tab follows the start.
  await tabs[1].getByRole("button", { name: "Pause", exact: true }).waitFor({ timeout: 5_000 });
  await ctx.clock.fastForward("01:01");
  for (const tab of tabs) await tab.getByRole("button", { name: "Continue", exact: true }).waitFor({ timeout: 10_000 });
  await waitForAsync(tabs[0], async () => (await window.__qm_store.getActivityEvents({ type: "focus_complete" })).length > 0);
  // Time for a second completion, were there one.
  await ctx.clock.runFor(2000);
  await tabs[0].waitForTimeout(1000);
  assertEqual(await activityOf(tabs[1], "focus_complete"), 1, "focus_complete records");
  const signals = await Promise.all(tabs.map((t) => t.evaluate(() => [window.__notifications, window.__chimes])));
  assertEqual([signals[0][0] + signals[1][0], signals[0][1] + signals[1][1]], [1, 1], `notifications and chimes ${JSON.stringify(signals)}`);
});
