// The store in real Chromium: records written through the developer console
// interface are still there after a reload.
import { test, assert, assertEqual } from "./harness.mjs";

const waitForStore = (page) => page.waitForFunction(() => typeof window.__qm?.listNotes === "function", null, { timeout: 15_000 });

test("records created through __qm survive a reload", async ({ newContext }) => {
  const ctx = await newContext();
  const page = await ctx.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto("/?devapi");
  await waitForStore(page);

  const created = await page.evaluate(async () => {
    const qm = window.__qm;
    const note = await qm.createNote("Kept note", "some words here");
    const task = await qm.createTask("Kept task", 4, "2025-06-01T09:00:00.000Z");
    await qm.completeTask(task.id);
    const tag = await qm.createTag("kept-tag", "#123456");
    const event = await qm.createEvent("Kept event", "2025-06-02T09:00:00.000Z", "2025-06-02T10:00:00.000Z", null, false);
    return { note: note.id, task: task.id, tag: tag.id, event: event.id };
  });

  await page.reload();
  await waitForStore(page);
  const after = await page.evaluate(async (ids) => {
    const qm = window.__qm;
    const note = await qm.getNote(ids.note);
    const tasks = await qm.listTasks();
    const tags = await qm.listTags();
    const events = await qm.listEvents();
    return {
      store: window.__qm_store.name,
      note: note && { title: note.title, wordCount: note.wordCount, createdIsDate: note.createdAt instanceof Date },
      task: tasks.filter((t) => t.id === ids.task).map((t) => ({ completed: t.completed, priority: t.priority, due: t.dueDate.toISOString(), done: t.completedAt instanceof Date })),
      tags: tags.map((t) => [t.name, t.system === true]).sort(),
      events: events.map((e) => [e.id === ids.event, e.title, e.startTime.toISOString()]),
    };
  }, created);

  assertEqual(after.store, "indexeddb", "store");
  assertEqual(after.note, { title: "Kept note", wordCount: 3, createdIsDate: true }, "note after reload");
  assertEqual(after.task, [{ completed: true, priority: 4, due: "2025-06-01T09:00:00.000Z", done: true }], "task after reload");
  assertEqual(after.tags, [["kept-tag", false], ["personal", true]], "tags after reload");
  assertEqual(after.events, [[true, "Kept event", "2025-06-02T09:00:00.000Z"]], "events after reload");
  assert(errors.length === 0, `page errors: ${errors.join("; ")}`);
});

test("without devapi the console interface is absent", async ({ newContext }) => {
  const ctx = await newContext();
  const page = await ctx.newPage();
  await page.goto("/");
  await page.waitForSelector("#root *");
  // Give the store time to start; the interface must still not appear.
  await page.waitForTimeout(500);
  assertEqual(await page.evaluate(() => [typeof window.__qm, typeof window.__qm_store]), ["undefined", "undefined"], "window properties");
});
