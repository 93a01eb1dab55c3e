// The task list in Chromium against the built page, on a fixed clock
// (Wednesday 11 March 2026, 10:00 in Berlin): quick add, where tasks land and
// how they are labelled, completion scoring, the editor and the date popup.
import { test, assert, assertEqual, putRecords, waitForAsync } from "./harness.mjs";

const NOW = new Date("2026-03-11T10:00:00+01:00");

async function tasksPage(newContext, viewport = { width: 1280, height: 800 }) {
  const ctx = await newContext({ viewport, timezoneId: "Europe/Berlin", locale: "en-US" });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.clock.setFixedTime(NOW);
  await openTasks(page);
  return page;
}

async function openTasks(page) {
  await page.goto("/tasks?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForSelector('[data-testid="tasks-view"]');
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

/** Creates tasks from {title, due (ISO text or absent)} in order. */
const seedTasks = (page, tasks) =>
  inStore(page, async (store, list) => {
    for (const t of list) await store.createTask({ title: t.title, ...(t.due ? { dueDate: new Date(t.due) } : {}) });
  }, tasks);

const tab = (page, id) => page.locator(`[data-tab="${id}"]`);
const badge = async (page, id) => {
  const b = tab(page, id).locator('[data-testid="tab-count"]');
  return (await b.count()) ? b.textContent() : null;
};
const row = (page, title) => page.locator('[data-testid="task-row"]', { hasText: title });
/** The hue, in degrees, of an [r, g, b] colour. */
function hue([r, g, b]) {
  const max = Math.max(r, g, b);
  const span = max - Math.min(r, g, b);
  if (span === 0) return 0;
  const h = max === r ? (g - b) / span : max === g ? 2 + (b - r) / span : 4 + (r - g) / span;
  return (h * 60 + 360) % 360;
}
const titles = (page) => page.locator('[data-testid="task-title"]').allTextContents();

test("quick add with two tags, priority twice and +1 week lands in Upcoming", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await inStore(page, (store) => store.createTag("Errands", "#123456"));
  await openTasks(page);

  const field = page.getByPlaceholder("Add a task...");
  await field.fill("Buy milk #errands #Home-Office");
  const priority = page.getByTitle(/^Priority: /);
  await priority.click();
  await priority.click();
  assertEqual(await priority.textContent(), "High", "priority after two clicks");
  await page.getByRole("button", { name: "+1 week" }).click();
  await page.getByRole("button", { name: "Add", exact: true }).click();

  await page.waitForFunction(() => document.querySelector('[data-tab="upcoming"] [data-testid="tab-count"]')?.textContent === "1");
  assertEqual(await field.inputValue(), "", "field after the add");
  // "Add" took the focus, so the options row has gone; it shows again with the field's focus.
  await page.locator('[data-testid="quick-add-options"]').waitFor({ state: "detached" });
  await field.focus();
  assertEqual(await priority.textContent(), "Priority", "priority button after the add");
  assertEqual(await page.locator('[data-testid="quick-add-options"] [aria-pressed="true"]').count(), 0, "highlighted presets");
  const stored = await inStore(page, async (store) => {
    const [task] = await store.getTasks();
    const tags = await store.getTags();
    return {
      title: task.title,
      priority: task.priority,
      due: task.dueDate.toString().slice(0, 24),
      tags: task.tagIds.map((id) => tags.find((t) => t.id === id).name),
      tagCount: tags.length,
    };
  });
  assertEqual(stored, { title: "Buy milk", priority: 3, due: "Wed Mar 18 2026 00:00:00", tags: ["Errands", "Home-Office"], tagCount: 3 }, "stored task");

  await field.fill("#errands");
  await field.press("Enter");
  await page.waitForTimeout(300);
  assertEqual(await field.inputValue(), "#errands", "text of a tag alone stays");
  assertEqual(await inStore(page, (store) => store.getTasks().then((ts) => ts.length)), 1, "tasks after a tag alone");

  await tab(page, "upcoming").click();
  assertEqual(await titles(page), ["Buy milk"], "Upcoming");
  assertEqual(await row(page, "Buy milk").locator('[data-testid="task-tag"]').allTextContents(), ["Errands", "Home-Office"], "chips");
});

test("tasks land in their tabs and are labelled by their due day", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await seedTasks(page, [
    { title: "in ten days", due: "2026-03-21T09:00:00+01:00" },
    { title: "yesterday", due: "2026-03-10T09:00:00+01:00" },
    { title: "tomorrow 00:00", due: "2026-03-12T00:00:00+01:00" },
    { title: "today 23:59", due: "2026-03-11T23:59:00+01:00" },
    { title: "in three days", due: "2026-03-14T12:00:00+01:00" },
    { title: "unsorted" },
  ]);
  await openTasks(page);
  await page.waitForSelector('[data-testid="task-row"]');
  // The counts come with every task, after the first rows.
  await page.waitForSelector('[data-testid="tab-count"]');
  assertEqual(
    [await badge(page, "inbox"), await badge(page, "today"), await badge(page, "upcoming"), await badge(page, "completed")],
    ["1", "2", "3", null],
    "tab counts",
  );
  const labels = async () =>
    page.locator('[data-testid="task-row"]').evaluateAll((rows) =>
      rows.map((r) => {
        const label = r.querySelector('[data-testid="due-label"]');
        return [r.querySelector('[data-testid="task-title"]').textContent, label.textContent, getComputedStyle(label).color];
      }),
    );
  await tab(page, "today").click();
  const today = await labels();
  assertEqual(today.map(([t, l]) => [t, l]), [["yesterday", "Overdue · Mar 10"], ["today 23:59", "Today"]], "Today tab");
  // The hue tells red from amber; how light each is follows the theme.
  const [red, amber] = today.map(([, , colour]) => hue(colour.match(/\d+/g).map(Number)));
  assert(red < 10 || red > 350, `overdue drawn in red: ${today[0][2]}`);
  assert(amber > 30 && amber < 50, `today drawn in amber: ${today[1][2]}`);
  await tab(page, "upcoming").click();
  assertEqual(
    (await labels()).map(([t, l]) => [t, l]),
    [["tomorrow 00:00", "Tomorrow"], ["in three days", "Saturday"], ["in ten days", "Mar 21"]],
    "Upcoming tab, by due date",
  );
});

test("completing scores once, unchecking scores nothing, the timer button links a period", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await seedTasks(page, [{ title: "Water plants", due: "2026-03-11T18:00:00+01:00" }, { title: "Write report" }]);
  await openTasks(page);
  const completions = () => inStore(page, (store) => store.getActivityEvents({ type: "task_complete" }).then((es) => es.length));

  await tab(page, "today").click();
  await row(page, "Water plants").getByRole("checkbox").click();
  await page.waitForFunction(() => document.querySelector('[data-tab="completed"] [data-testid="tab-count"]')?.textContent === "1");
  await page.getByText("Nothing due today").waitFor();
  await waitForAsync(page, () => window.__qm_store.getActivityEvents({ type: "task_complete" }).then((es) => es.length === 1));

  await tab(page, "completed").click();
  assertEqual(await page.getByPlaceholder("Add a task...").count(), 0, "no quick add on Completed");
  await row(page, "Water plants").getByRole("checkbox").click();
  await page.getByText("No completed tasks yet").waitFor();
  assertEqual(await badge(page, "today"), "1", "back in Today");
  await page.waitForTimeout(300);
  assertEqual(await completions(), 1, "task_complete records after unchecking");

  await tab(page, "inbox").click();
  const report = row(page, "Write report");
  await report.hover();
  await report.getByTitle("Start timer").click();
  await report.getByTitle("Timer running").waitFor();
  const timer = await page.evaluate(() => JSON.parse(localStorage.getItem("qm:timer")));
  const id = await report.getAttribute("data-task-id");
  assertEqual([timer.status, timer.mode, timer.taskId, timer.taskTitle], ["running", "focus", id, "Write report"], "timer state");
});

test("deleting a task whose editor is open closes the editor", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await seedTasks(page, [{ title: "Old idea" }, { title: "Keep me" }]);
  await openTasks(page);
  await row(page, "Old idea").getByTestId("task-main").click();
  await page.getByTestId("task-editor").waitFor();
  await row(page, "Old idea").hover();
  await row(page, "Old idea").getByTitle("Delete task").click();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="task-row"]').length === 1);
  assertEqual(await page.getByTestId("task-editor").count(), 0, "editors open");
  assertEqual(await titles(page), ["Keep me"], "rows");
});

test("a task's editor opens and closes from the keyboard", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await seedTasks(page, [{ title: "Call the plumber" }]);
  await openTasks(page);
  await row(page, "Call the plumber").getByRole("checkbox").focus();
  await page.keyboard.press("Tab");
  const focused = () => page.evaluate(() => [document.activeElement.dataset.testid, document.activeElement.textContent, document.activeElement.getAttribute("aria-expanded")]);
  assertEqual(await focused(), ["task-main", "Call the plumber", "false"], "Tab from the check box");
  await page.keyboard.press("Enter");
  await page.getByTestId("task-editor").waitFor();
  assertEqual(await focused(), ["task-main", "Call the plumber", "true"], "after Enter");
  await page.keyboard.press(" ");
  await page.waitForFunction(() => !document.querySelector('[data-testid="task-editor"]'));
  assertEqual(await focused(), ["task-main", "Call the plumber", "false"], "after Space");
});

test("Tab from the quick-add field walks the options row; a preset chosen by Enter dates the task added next", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await page.getByPlaceholder("Add a task...").click();
  const walked = [];
  // "Add" is disabled while the field is empty, so Tab goes straight to the row.
  for (const _ of [1, 2]) {
    await page.keyboard.press("Tab");
    // Longer than the row's wait before hiding.
    await page.waitForTimeout(300);
    walked.push(await page.evaluate(() => document.activeElement.textContent.trim()));
  }
  assertEqual(walked, ["Priority", "Today"], "focus after each Tab");
  // The preset hands the focus back to the field.
  await page.keyboard.press("Enter");
  await page.keyboard.type("Buy bread");
  await page.keyboard.press("Enter");
  await tab(page, "today").click();
  await row(page, "Buy bread").waitFor();
  assertEqual(await row(page, "Buy bread").getByTestId("due-label").textContent(), "Today", "due label");
});

/** Opens the editor of `title` and its date popup; the field's and popup's boxes, and what lies at the popup's centre. */
async function openDatePopup(page, title) {
  await row(page, title).getByTestId("task-main").click();
  const field = page.locator("[data-date-picker]");
  await field.scrollIntoViewIfNeeded();
  await field.getByTitle("Pick date").click();
  await page.locator("[data-date-popup]").waitFor();
  return page.evaluate(() => {
    const box = (el) => el.getBoundingClientRect().toJSON();
    const popup = document.querySelector("[data-date-popup]");
    const p = box(popup);
    const top = document.elementFromPoint(p.left + p.width / 2, p.top + p.height / 2);
    return {
      field: box(document.querySelector("[data-date-picker]")),
      popup: p,
      window: { width: innerWidth, height: innerHeight },
      onTop: popup.contains(top),
      inBody: popup.parentElement.parentElement === document.body,
    };
  });
}

test("the date popup opens above and right-aligned near the bottom-right corner; a pick keeps the row's editor", async ({ newContext }) => {
  // Narrow and short, so the editor's date field sits near the right edge and, scrolled down, near the bottom.
  const page = await tasksPage(newContext, { width: 300, height: 560 });
  const many = Array.from({ length: 12 }, (_, i) => ({ title: `Later ${i + 1}`, due: "2026-03-25T09:00:00+01:00" }));
  await seedTasks(page, many);
  await openTasks(page);
  await tab(page, "upcoming").click();
  await row(page, "Later 12").scrollIntoViewIfNeeded();
  const at = await openDatePopup(page, "Later 12");
  assert(at.field.left + 220 > at.window.width, `field near the right edge: ${JSON.stringify(at)}`);
  assert(at.field.bottom + 4 + 320 > at.window.height, `field near the bottom: ${JSON.stringify(at)}`);
  assertEqual(Math.round(at.popup.right), Math.round(at.field.right), "popup's right edge at the field's");
  assertEqual(Math.round(at.popup.top), Math.round(at.field.top - 324), "popup placed above for its full assumed height");
  assert(at.popup.bottom <= at.field.top - 4 + 0.5, `popup clear of the field: ${JSON.stringify(at)}`);
  assert(at.onTop && at.inBody, `popup on its own top layer: ${JSON.stringify(at)}`);
  assertEqual(await page.locator("[data-date-popup] [data-month-title]").textContent(), "March 2026", "month shown");

  await page.locator('[data-date-popup] [data-day="2026-03-27"]').click();
  await page.locator("[data-date-popup]").waitFor({ state: "detached" });
  await waitForAsync(page, () =>
    window.__qm_store.getTasks().then((ts) => ts.find((t) => t.title === "Later 12").dueDate.getDate() === 27),
  );
  assertEqual(await row(page, "Later 12").getByTestId("task-editor").count(), 1, "the row's editor after a pick");
  assertEqual(await row(page, "Later 12").getByTestId("due-label").textContent(), "Mar 27", "due label after the pick");

  // A press outside closes the popup without a change.
  await row(page, "Later 12").locator("[data-date-picker]").getByTitle("Pick date").click();
  await page.locator("[data-date-popup]").waitFor();
  await page.mouse.click(5, 5);
  await page.locator("[data-date-popup]").waitFor({ state: "detached" });
  assertEqual(await row(page, "Later 12").getByTestId("task-editor").count(), 1, "the editor after a press outside");
});

test("the date box saves only a complete date: a half-deleted one keeps the due date", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await seedTasks(page, [{ title: "Dentist", due: "2026-03-20T00:00:00+01:00" }]);
  await openTasks(page);
  await tab(page, "upcoming").click();
  await row(page, "Dentist").getByTestId("task-main").click();
  const box = row(page, "Dentist").locator('input[type="date"]');
  assertEqual(await box.inputValue(), "2026-03-20", "box shows the due date");
  const due = () => inStore(page, (store) => store.getTasks().then(([t]) => (t.dueDate ? t.dueDate.toString().slice(0, 24) : null)));

  await box.focus();
  await page.keyboard.press("Backspace"); // clears the focused segment only
  assert(await box.evaluate((el) => el.value === "" && el.validity.badInput), "the box holds a half-deleted date");
  await page.waitForTimeout(300);
  assertEqual(await due(), "Fri Mar 20 2026 00:00:00", "due date after a half-deleted date");
  assertEqual(await row(page, "Dentist").getByTestId("task-editor").count(), 1, "editor still open");

  await box.pressSequentially("03222026");
  await waitForAsync(page, () => window.__qm_store.getTasks().then(([t]) => t.dueDate && t.dueDate.getDate() === 22));
  assertEqual(await due(), "Sun Mar 22 2026 00:00:00", "due date after typing a whole date");

  // Typed with no pause over the date: the day's "2" is not yet the 2nd.
  await box.evaluate((el) => el.blur());
  await box.focus(); // from outside: the month
  await box.pressSequentially("02292028");
  await page.keyboard.press("Tab");
  await waitForAsync(page, () => window.__qm_store.getTasks().then(([t]) => t.dueDate && t.dueDate.getFullYear() === 2028));
  assertEqual(await due(), "Tue Feb 29 2028 00:00:00", "due date after typing fast over it");

  // Cleared by keyboard, segment by segment: Chromium's last deletion sends only a change.
  if ((await box.count()) === 0) await row(page, "Dentist").getByTestId("task-main").click();
  await box.evaluate((el) => el.blur());
  await box.focus(); // from outside: the month
  for (const key of ["Backspace", "Tab", "Backspace", "Tab", "Backspace"]) await page.keyboard.press(key);
  assert(await box.evaluate((el) => el.value === "" && !el.validity.badInput), "the box is empty");
  await box.evaluate((el) => el.blur());
  await waitForAsync(page, () => window.__qm_store.getTasks().then(([t]) => t.dueDate === null));
  await page.reload();
  await page.waitForFunction(() => window.__qm_store !== undefined);
  assertEqual(await due(), null, "due date after a keyboard clear and a reload");
});

test("an inbox of 3,000 tasks draws about a screenful; the last one scrolled to opens its editor and completes", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  const MANY = 3000;
  const at = new Date();
  const task = (i) => ({ id: `many-${String(i).padStart(4, "0")}`, title: `Errand ${i}`, description: "", completed: false, completedAt: null, priority: 1, dueDate: null, recurrence: null, tagIds: [], parentId: null, sortOrder: i, createdAt: at, updatedAt: at });
  await putRecords(page, "tasks", Array.from({ length: MANY }, (_, i) => task(i)));
  await openTasks(page);
  await row(page, "Errand 0").waitFor();
  await page.waitForSelector('[data-tab="inbox"] [data-testid="tab-count"]');
  assertEqual(await badge(page, "inbox"), String(MANY), "inbox badge");
  const drawn = () => page.locator('[data-testid="task-row"]').count();
  assert((await drawn()) < 100, `rows drawn: ${await drawn()}`);

  await page.getByTestId("task-list").evaluate((el) => (el.scrollTop = el.scrollHeight));
  const last = row(page, `Errand ${MANY - 1}`);
  await last.waitFor();
  assert((await drawn()) < 100, `rows drawn at the end: ${await drawn()}`);
  await last.getByTestId("task-main").click();
  await last.getByTestId("task-editor").waitFor();
  await last.getByRole("checkbox").click();
  await waitForAsync(page, () => window.__qm_store.getTask("many-2999").then((t) => t.completed));
  await waitForAsync(page, (n) => document.querySelector('[data-tab="inbox"] [data-testid="tab-count"]').textContent === String(n - 1), MANY);
});

test("tabs by keyboard: the task lists and the template kinds are one Tab stop each, the arrows choose, the panel follows", async ({ newContext }) => {
  const page = await tasksPage(newContext);
  await seedTasks(page, [{ title: "Pay rent", due: "2026-03-11" }, { title: "Call Mum" }]);
  await openTasks(page);
  const tabs = page.getByRole("tablist", { name: "Task lists" });
  const focusedTab = () => page.evaluate(() => (document.activeElement?.getAttribute("role") === "tab" ? document.activeElement.dataset.tabId : null));
  const panelLabel = async () => {
    const panel = page.getByRole("tabpanel");
    return page.evaluate((id) => document.getElementById(id)?.dataset.tabId, await panel.getAttribute("aria-labelledby"));
  };
  await tabs.getByRole("tab", { selected: true }).focus();
  assertEqual(await tabs.locator('[tabindex="0"]').count(), 1, "one Tab stop");
  for (const [key, expected] of [
    ["ArrowRight", "today"],
    ["End", "completed"],
    ["ArrowRight", "inbox"],
    ["ArrowLeft", "completed"],
    ["Home", "inbox"],
    ["ArrowRight", "today"],
  ]) {
    await page.keyboard.press(key);
    assertEqual(await focusedTab(), expected, `focus after ${key}`);
    assertEqual(await tabs.getByRole("tab", { selected: true }).getAttribute("data-tab-id"), expected, `chosen after ${key}`);
    assertEqual(await panelLabel(), expected, `panel after ${key}`);
  }
  await page.getByRole("tabpanel").getByText("Pay rent").waitFor();

  await page.locator('[data-testid="sidebar"] nav button', { hasText: "New" }).click();
  const kinds = page.getByRole("tablist", { name: "Template kinds" });
  await kinds.getByRole("tab", { name: "Workflows" }).waitFor();
  // The dialog puts the focus in its search box once its lists are in; the keys come after that.
  await page.waitForFunction(() => document.activeElement?.getAttribute("placeholder") === "Search templates...");
  await kinds.getByRole("tab", { name: "All", exact: true }).focus();
  await page.keyboard.press("ArrowRight");
  assertEqual(await focusedTab(), "workflow", "focus on Workflows");
  await page.getByRole("tabpanel").getByText("Creates tags + tasks + note").waitFor();
  assertEqual(await page.getByRole("tabpanel").getByText("Blank", { exact: true }).count(), 0, "no blank card among the workflows");
});
