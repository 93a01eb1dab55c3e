// One task completed in two pages of one profile in Chromium, 0, 0.4, 1.5 and 5 s apart: the
// second page still shows it open (its lists are read when its day changes), and ticking it there
// records nothing more. One `task_complete`, and the counts bar of a fresh Today shows 1.
import { test, assertEqual, waitForAsync } from "./harness.mjs";
import { freshContext } from "./note-page.mjs";

async function open(ctx, path) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(path);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  return page;
}

/** The task's tick button in the page's view (Today's due list or the task list's Today tab). */
const tick = (page, view, title) =>
  view === "today"
    ? page.getByTestId("due-task").filter({ hasText: title }).getByRole("button", { name: `Mark ${title} as done` })
    : page.getByTestId("task-row").filter({ hasText: title }).getByRole("checkbox", { name: `Mark ${title} as done` });

const completions = (page) => page.evaluate(() => window.__qm_store.getActivityEvents({ type: "task_complete" }).then((es) => es.map((e) => e.metadata.taskId)));

for (const [first, second] of [
  ["today", "today"],
  ["today", "tasks"],
]) {
  for (const gapMs of [0, 400, 1500, 5000]) {
    test(`a task ticked on ${first} and on ${second} in another page ${gapMs} ms later is completed once`, async ({ newContext }) => {
      const ctx = await freshContext(newContext, { width: 1100, height: 800 });
      const setup = await open(ctx, "/notes?devapi");
      const ids = await setup.evaluate(async () => {
        const d = new Date();
        const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
        const once = await window.__qm_store.createTask({ title: "Water the plants", dueDay: key });
        const repeating = await window.__qm_store.createTask({ title: "Stretch", dueDay: key, recurrence: "FREQ=DAILY" });
        return [once.id, repeating.id];
      });
      await setup.close();
      const path = (view) => (view === "today" ? "/?devapi" : "/tasks?devapi");
      const a = await open(ctx, path(first));
      const b = await open(ctx, path(second));
      if (second === "tasks") await b.getByRole("tab", { name: /Today/ }).click();
      for (const title of ["Water the plants", "Stretch"]) {
        await tick(a, first, title).waitFor();
        await tick(b, second, title).waitFor();
      }
      for (const title of ["Water the plants", "Stretch"]) {
        await Promise.all([
          tick(a, first, title).click(),
          (async () => {
            if (gapMs) await b.waitForTimeout(gapMs);
            await tick(b, second, title).click();
          })(),
        ]);
      }
      await waitForAsync(a, async (want) => (await window.__qm_store.getTasks({ completed: true })).length === want, 2);
      // Time for a second record, were one written.
      await a.waitForTimeout(1000);
      assertEqual((await completions(a)).sort(), [...ids].sort(), "one task_complete for each task");
      assertEqual((await a.evaluate(() => window.__qm_store.getTasks())).length, 2, "tasks (a repeating task is not copied)");
      const fresh = await open(ctx, "/?devapi");
      await fresh.getByTestId("stat-tasks").waitFor();
      assertEqual(await fresh.getByTestId("stat-tasks").innerText(), "2", "tasks completed today");
    });
  }
}
