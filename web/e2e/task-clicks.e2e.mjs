// A quick double or triple click on a task's check box, wherever the task is shown,
// is one completion and scores once.
import { test, assertEqual, waitForAsync } from "./harness.mjs";
import { freshContext } from "./note-page.mjs";

const activityOf = (page, type) => page.evaluate((t) => window.__qm_store.getActivityEvents({ type: t }).then((es) => es.length), type);

test("a double and a triple click on a task's check box complete it once, in the task list, on Today and on its tag page", async ({ newContext }) => {
  const ctx = await freshContext(newContext, { width: 1280, height: 800 });
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/tasks?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  const places = [
    ["/tasks", "list"],
    ["/", "today"],
    ["/tags/chores", "tag"],
  ];
  for (const [where, name] of places) {
    for (const clicks of [2, 3]) {
      const title = `${name} ${clicks} clicks`;
      await page.evaluate(async (t) => {
        const store = window.__qm_store;
        let tag = (await store.getTags()).find((x) => x.name === "chores");
        tag ??= await store.createTag("chores");
        await store.createTask({ title: t, dueDate: new Date(), tagIds: [tag.id] });
      }, title);
      const before = await activityOf(page, "task_complete");
      await page.goto(`${where}?devapi`);
      if (name === "list") await page.locator('[data-tab="today"]').click();
      const row = page.locator("[data-task-id], [data-testid=tag-task]").filter({ hasText: title }).first();
      await row.waitFor({ timeout: 15_000 });
      await row.getByRole(name === "list" ? "checkbox" : "button", { name: `Mark ${title} as done` }).click({ clickCount: clicks });
      await waitForAsync(page, async (t) => (await window.__qm_store.getTasks()).some((x) => x.title === t && x.completed), title);
      await page.waitForTimeout(500);
      assertEqual(await activityOf(page, "task_complete"), before + 1, `${title}: task_complete records`);
    }
  }
});
