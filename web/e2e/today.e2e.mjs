// Today in Chromium against the built page: the first start's journal entry,
// typing kept across a reload, quick add, and overdue tasks.
import { test, assert, assertEqual, putRecords, waitForAsync } from "./harness.mjs";

async function todayPage(newContext, path = "/?devapi") {
  const ctx = await newContext({ viewport: { width: 1200, height: 900 } });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await openToday(page, path);
  return page;
}

async function openToday(page, path = "/?devapi") {
  await page.goto(path);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForSelector('[data-testid="today"]');
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

const journalNotes = (page) =>
  inStore(page, (store) => store.getNotes().then((ns) => ns.filter((n) => n.dailyDate).map((n) => ({ id: n.id, dailyDate: n.dailyDate, content: n.content }))));

const localDateKey = (page, offsetDays = 0) =>
  page.evaluate((o) => {
    const d = new Date();
    d.setDate(d.getDate() + o);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  }, offsetDays);

test("first start creates today's entry from Stoic Journal", async ({ newContext }) => {
  const page = await todayPage(newContext);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"));
  const notes = await journalNotes(page);
  assertEqual(notes.length, 1, "journal notes");
  assertEqual(notes[0].dailyDate, await localDateKey(page), "dailyDate");
  assert(notes[0].content.startsWith("## Morning"), `content starts with the Stoic Journal: ${notes[0].content.slice(0, 40)}`);
  const tags = await inStore(page, (store, id) => Promise.all([store.getNote(id), store.getTags()]).then(([n, ts]) => n.tagIds.map((t) => ts.find((x) => x.id === t).name)), notes[0].id);
  assertEqual(tags, ["personal"], "journal tags");

  await openToday(page);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"));
  assertEqual((await journalNotes(page)).length, 1, "journal notes after a second visit");
});

test("typing, reload, text kept", async ({ newContext }) => {
  const page = await todayPage(newContext);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"));
  await page.click(".cm-content");
  await page.keyboard.press("Control+End");
  await page.keyboard.type("\nReloaded right away");
  // No wait for the auto-save: the page going away must keep the text.
  await page.reload();
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Reloaded right away"), null, { timeout: 5000 });
  await waitForAsync(
    page,
    () => window.__qm_store.getNotes().then((ns) => ns.some((n) => n.dailyDate && n.content.endsWith("Reloaded right away"))),
    null,
    { timeout: 5000 },
  );
  const notes = await journalNotes(page);
  assertEqual(notes.length, 1, "journal notes");
});

test("words typed just before opening the notes list are counted there as on Today", async ({ newContext }) => {
  const page = await todayPage(newContext);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"));
  // Fill the notes list's mirror first, so a stale copy would show.
  await inStore(page, (store) => store.getNotes());
  await page.click(".cm-content");
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" alpha beta");
  const todayCount = await page.evaluate(() => document.querySelector('[data-testid="today"]').innerText.match(/(\d+) words/)?.[1]);
  assert(todayCount, "Today shows a word count");
  // No wait for the auto-save: leaving Today writes the text, and the list reads after it.
  await page.click('a[href="/notes"]');
  const row = await page.waitForFunction(() => document.body.innerText.match(/(\d+) words/)?.[1]);
  assertEqual(await row.jsonValue(), todayCount, "words in the notes list");
});

test("quick add with tags and due presets", async ({ newContext }) => {
  const page = await todayPage(newContext, "/today?devapi");
  await inStore(page, (store) => store.createTag("Work", "#123456"));
  await openToday(page, "/today?devapi");

  await page.getByRole("button", { name: "Add task for today" }).click();
  await page.getByPlaceholder("Task title... #tag").fill("Call Anna #work #Work #errands");
  await page.keyboard.press("Enter");
  await page.locator('[data-testid="due-task"]', { hasText: "Call Anna" }).waitFor();

  await page.getByRole("button", { name: /Unassigned/ }).click();
  await page.getByRole("button", { name: "Add unassigned task" }).click();
  await page.getByPlaceholder("Task title... #tag").fill("#idea");
  await page.keyboard.press("Enter");
  await page.locator('[data-testid="unassigned-task"]', { hasText: "#idea" }).waitFor();

  const tasks = await inStore(page, async (store) => {
    const [all, tags] = await Promise.all([store.getTasks(), store.getTags()]);
    const name = (id) => tags.find((t) => t.id === id).name;
    return {
      tasks: all.map((t) => ({
        title: t.title,
        tags: t.tagIds.map(name),
        priority: t.priority,
        due: t.dueDate ? [t.dueDate.getFullYear(), t.dueDate.getMonth(), t.dueDate.getDate(), t.dueDate.getHours(), t.dueDate.getMinutes(), t.dueDate.getSeconds(), t.dueDate.getMilliseconds()] : null,
      })),
      workTags: tags.filter((t) => t.name.toLowerCase() === "work").length,
    };
  });
  const today = await page.evaluate(() => {
    const d = new Date();
    // Today's quick add sets a date-only due day: its local midnight.
    return [d.getFullYear(), d.getMonth(), d.getDate(), 0, 0, 0, 0];
  });
  assertEqual(tasks.tasks, [
    { title: "Call Anna", tags: ["Work", "errands"], priority: 2, due: today },
    { title: "#idea", tags: ["idea"], priority: 2, due: null },
  ], "tasks");
  assertEqual(tasks.workTags, 1, "tags named work");
});

test("a task due yesterday shows as overdue", async ({ newContext }) => {
  const page = await todayPage(newContext, "/today?devapi");
  await inStore(page, (store) => {
    const yesterday = new Date();
    yesterday.setDate(yesterday.getDate() - 1);
    return Promise.all([store.createTask({ title: "Pay the rent", dueDate: yesterday }), store.createTask({ title: "Water plants", dueDate: new Date() })]);
  });
  await openToday(page, "/today?devapi");
  const rent = page.locator('[data-testid="due-task"]', { hasText: "Pay the rent" });
  await rent.waitFor();
  assert((await rent.textContent()).includes("Overdue"), "the task due yesterday is marked Overdue");
  const plants = page.locator('[data-testid="due-task"]', { hasText: "Water plants" });
  assert(!(await plants.textContent()).includes("Overdue"), "the task due today is not overdue");
  assertEqual(await page.getByTestId("due-count").textContent(), "2 remaining", "due count");
});

test("a due list of 1,500 tasks draws about a screenful; Tab walks down it and the last row completes", async ({ newContext }) => {
  const page = await todayPage(newContext, "/today?devapi");
  const MANY = 1500;
  const yesterday = new Date(Date.now() - 86_400_000);
  const task = (i) => ({ id: `many-${String(i).padStart(4, "0")}`, title: `Chore ${i}`, description: "", completed: false, completedAt: null, priority: 2, dueDate: yesterday, recurrence: null, tagIds: [], parentId: null, sortOrder: i, createdAt: yesterday, updatedAt: yesterday });
  await putRecords(page, "tasks", Array.from({ length: MANY }, (_, i) => task(i)));
  await openToday(page, "/today?devapi");
  const rows = page.locator('[data-testid="due-task"]');
  await rows.first().waitFor();
  assertEqual(await page.getByTestId("due-count").textContent(), `${MANY} remaining`, "due count");
  const drawn = async () => rows.count();
  assert((await drawn()) < 100, `rows drawn at first: ${await drawn()}`);

  // Each row holds two buttons (done, timer): 120 presses land about 60 rows down.
  await rows.first().getByRole("button", { name: /^Mark .+ as done$/ }).focus();
  for (let i = 0; i < 120; i++) await page.keyboard.press("Tab");
  const focused = await page.evaluate(() => document.activeElement?.closest('[data-testid="due-task"]')?.querySelector('[data-testid="task-title"]')?.textContent ?? null);
  assertEqual(focused, "Chore 60", "row holding the focus");
  assert((await drawn()) < 100, `rows drawn after the walk: ${await drawn()}`);

  // At the end of the page: the last row, the add button and the journal.
  await page.getByTestId("today").evaluate((el) => (el.scrollTop = el.scrollHeight));
  const last = rows.filter({ hasText: `Chore ${MANY - 1}` });
  await last.waitFor();
  await page.getByRole("button", { name: "Add task for today" }).waitFor();
  assert(await page.locator(".cm-content").isVisible(), "journal below the list");
  await last.getByRole("button", { name: /^Mark .+ as done$/ }).click();
  await waitForAsync(page, () => window.__qm_store.getTask("many-1499").then((t) => t.completed));
  await waitForAsync(page, () => document.querySelector('[data-testid="due-count"]').textContent === "1499 remaining");
});
