// The tag page in Chromium against the built page: the tree's counts and the
// selection, rename with the sidebar following, colours, and tasks done in place.
import { test, assert, assertEqual, openPage, waitForAsync } from "./harness.mjs";

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

async function open(newContext, seed) {
  const page = await openPage(newContext, "/notes?devapi", { viewport: { width: 1280, height: 800 } });
  await inStore(page, seed);
  return page;
}

async function showTag(page, path) {
  await page.goto(`/tags/${encodeURIComponent(path)}?devapi`);
  await page.waitForSelector('[data-testid="tag-counts"]');
}

const row = (page, path) => page.locator(`[data-tag-path="${path}"]`);
const sidebarTags = (page) => page.$$eval('[data-testid="sidebar"] a[href^="/tags/"]', (links) => links.map((a) => a.textContent.trim()));

test("work and work/meetings: counts roll up, the selection lists each note once; a rename moves the address and the sidebar", async ({ newContext }) => {
  const page = await open(newContext, async (store) => {
    const work = await store.createTag("work");
    const meetings = await store.createTag("work/meetings");
    await store.createNote({ title: "A", tagIds: [work.id] });
    await store.createNote({ title: "B", tagIds: [work.id, meetings.id] });
  });
  await showTag(page, "work");
  await page.waitForFunction(() => document.querySelector('[data-tag-path="work"] [data-testid="tag-badge"]')?.textContent === "3");
  assertEqual((await page.getByTestId("tag-note-title").allTextContents()).sort(), ["A", "B"], "notes of work");
  assertEqual(await page.getByTestId("tag-counts").textContent(), "2 notes · 0 tasks · 0 events", "counts line");
  assert((await sidebarTags(page)).includes("work"), "sidebar lists work");

  await page.getByRole("button", { name: "Rename tag" }).click();
  const field = page.getByRole("textbox", { name: "Tag name" });
  await field.fill("job");
  await field.press("Enter");
  await page.waitForURL(/\/tags\/job$/);
  await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="sidebar"] a[href^="/tags/"]')].some((a) => a.textContent.trim() === "job"));
  const names = await sidebarTags(page);
  assert(!names.includes("work") && names.includes("work/meetings"), `sidebar after the rename: ${names}`);
  assertEqual(await row(page, "work").count(), 1, "work stays as a level holding meetings");
});

test("only projects/alpha: no rename for the level and its swatches do nothing; the system tag has no rename", async ({ newContext }) => {
  const page = await open(newContext, (store) => store.createTag("projects/alpha"));
  await showTag(page, "projects");
  await page.getByTestId("sub-tag").waitFor();
  assertEqual(await page.getByRole("button", { name: "Rename tag" }).count(), 0, "rename button");
  await page.getByRole("heading", { level: 1 }).dblclick();
  assertEqual(await page.getByRole("textbox", { name: "Tag name" }).count(), 0, "rename field");
  await page.getByTestId("tag-color-button").click();
  await page.getByTestId("tag-color-popover").getByTitle("#40c057").click();
  const colours = await inStore(page, (store) => store.getTags().then((tags) => tags.map((t) => `${t.name}=${t.color}`).sort()));
  assert(!colours.some((c) => c.endsWith("#40c057")), `colours: ${colours}`);

  await showTag(page, "personal");
  assertEqual(await page.getByRole("button", { name: "Rename tag" }).count(), 0, "rename of the system tag");
});

test("completing a task on the tag page logs one task_complete", async ({ newContext }) => {
  const page = await open(newContext, async (store) => {
    const work = await store.createTag("work");
    await store.createTask({ title: "Write report", tagIds: [work.id] });
  });
  await showTag(page, "work");
  await page.getByRole("button", { name: "Mark Write report as done" }).click();
  await page.getByRole("button", { name: "Mark Write report as not done" }).waitFor();
  await waitForAsync(page, () =>
    window.__qm_store.getActivityEvents().then((events) => events.filter((e) => e.type === "task_complete").length === 1),
  );
  await page.getByRole("button", { name: "Mark Write report as not done" }).click();
  await page.getByRole("button", { name: "Mark Write report as done" }).waitFor();
  const completions = await inStore(page, (store) => store.getActivityEvents().then((e) => e.filter((x) => x.type === "task_complete").length));
  assertEqual(completions, 1, "task_complete activities");
});

test("the tag's name stays whole beside its counts at 390, 800 and 1280 px; the counts give way, and make room for the rename field", async ({ newContext }) => {
  const page = await open(newContext, async (store) => {
    const tag = await store.createTag("projects");
    for (let i = 0; i < 12; i++) await store.createNote({ title: `N${i}`, tagIds: [tag.id] });
    for (let i = 0; i < 12; i++) await store.createTask({ title: `T${i}`, tagIds: [tag.id] });
  });
  for (const width of [390, 800, 1280]) {
    await page.setViewportSize({ width, height: 800 });
    await showTag(page, "projects");
    await page.waitForFunction(() => document.querySelector('[data-testid="tag-counts"]').textContent !== "");
    const fit = await page.evaluate(() => {
      const name = document.querySelector('[data-testid="tag-view"] h1');
      const counts = document.querySelector('[data-testid="tag-counts"]').getBoundingClientRect();
      const header = name.parentElement.getBoundingClientRect();
      return { whole: name.scrollWidth <= name.clientWidth, countsInside: counts.right <= header.right + 0.5 };
    });
    assertEqual(fit, { whole: true, countsInside: true }, `at ${width} px`);
    // Renaming, the field takes the row: room for the name, and Save and Cancel inside the header.
    await page.click('button[aria-label="Rename tag"]');
    const rename = await page.evaluate(() => {
      const field = document.querySelector('input[aria-label="Tag name"]').getBoundingClientRect();
      const cancel = document.querySelector('[data-testid="tag-view"] header button[title="Cancel"]');
      const header = cancel.parentElement.getBoundingClientRect();
      return { roomy: field.width >= 120, cancelInside: cancel.getBoundingClientRect().right <= header.right + 0.5 };
    });
    assertEqual(rename, { roomy: true, cancelInside: true }, `renaming at ${width} px`);
    await page.click('[data-testid="tag-view"] header button[title="Cancel"]');
  }
});
