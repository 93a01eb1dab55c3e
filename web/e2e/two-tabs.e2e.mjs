// Two tabs of one profile in Chromium writing to the same store in a seeded
// random interleaving: after the other tab's write is announced, each tab's
// next read shows it, and at the end no write of either tab is lost.
// QM_TABS_SEED and QM_TABS_STEPS choose a longer or another run.
import { test, assert, assertEqual } from "./harness.mjs";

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
