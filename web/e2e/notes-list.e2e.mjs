// The notes list in Chromium against the built page: search, sort, pinning,
// folders, tag filters and a workflow started from the template dialog.
import { test, assert, assertEqual } from "./harness.mjs";

/** A page on /notes with onboarding done and the store's console interface installed. */
async function notesPage(newContext) {
  const ctx = await newContext({ viewport: { width: 1200, height: 800 } });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await openNotes(page);
  return page;
}

async function openNotes(page) {
  await page.goto("/notes?devapi", { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => window.__qm_store !== undefined);
  // The list draws rows or its empty state once its first load has answered.
  await page.waitForSelector('[data-testid="note-list"] > *');
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

const titles = (page) => page.$$eval('[data-testid="note-title"]', (els) => els.map((e) => e.textContent));
const folderNames = (page) =>
  page.$$eval("[data-folder-id]", (rows) => rows.map((r) => r.querySelector("span.truncate").textContent));

async function waitForTitles(page, expected) {
  try {
    await page.waitForFunction(
      (want) => JSON.stringify([...document.querySelectorAll('[data-testid="note-title"]')].map((e) => e.textContent)) === want,
      JSON.stringify(expected),
      { timeout: 5000 },
    );
  } catch {
    assertEqual(await titles(page), expected, "note titles");
  }
}

async function waitForFolders(page, expected) {
  try {
    await page.waitForFunction(
      (want) => JSON.stringify([...document.querySelectorAll("[data-folder-id]")].map((r) => r.querySelector("span.truncate").textContent)) === want,
      JSON.stringify(expected),
      { timeout: 5000 },
    );
  } catch {
    assertEqual(await folderNames(page), expected, "folder rows");
  }
}

const folderRow = (page, name) => page.locator("[data-folder-id]", { has: page.locator("span.truncate", { hasText: new RegExp(`^${name}$`) }) });

test("search, sort and pin", async ({ newContext }) => {
  const page = await notesPage(newContext);
  await inStore(page, async (store) => {
    await store.createNote({ title: "Banana bread", content: "Flour and **ripe** bananas" });
    await store.createNote({ title: "apple pie", content: "# Crust\n\nButter" });
    await store.createNote({ title: "Cherry tart", content: "" });
  });
  await openNotes(page);
  assertEqual((await titles(page)).length, 3, "listed notes");

  await page.fill('input[placeholder="Search notes..."]', "BUTTER");
  await waitForTitles(page, ["apple pie"]);
  const excerpt = await page.locator('[data-testid="note-row"] p').textContent();
  assertEqual(excerpt, "Crust Butter", "excerpt of the matching note");
  await page.fill('input[placeholder="Search notes..."]', "nothing like this");
  await page.getByText("No notes match your search").waitFor();
  assertEqual(await page.getByText("Create your first note").count(), 0, "no create button while searching");
  await page.fill('input[placeholder="Search notes..."]', "");

  await page.click('[data-testid="sort-button"]');
  await page.click('[role="menuitemradio"]:has-text("A → Z")');
  await waitForTitles(page, ["apple pie", "Banana bread", "Cherry tart"]);
  assertEqual(await page.locator('[data-testid="sort-button"]').textContent(), "A → Z", "sort label");

  const cherry = page.locator('[data-testid="note-row"]', { hasText: "Cherry tart" });
  await cherry.hover();
  await cherry.getByTitle("Pin to top").click();
  await waitForTitles(page, ["Cherry tart", "apple pie", "Banana bread"]);
  assert(page.url().endsWith("/notes?devapi"), `pinning must not open the note (at ${page.url()})`);

  await openNotes(page);
  const afterReload = await titles(page);
  assertEqual(afterReload[0], "Cherry tart", "the pinned note leads after a reload");

  await page.locator('[data-testid="note-row"]', { hasText: "Banana bread" }).click();
  await page.waitForURL(/\/notes\/[0-9a-f]{21}$/);
});

test("folders: create, nest, rename, drag, delete with subfolders after a yes", async ({ newContext }) => {
  const page = await notesPage(newContext);

  await page.getByText("+ New Folder").click();
  await page.fill('input[placeholder="Folder name"]', "Work");
  await page.press('input[placeholder="Folder name"]', "Enter");
  await waitForFolders(page, ["Work"]);

  await folderRow(page, "Work").hover();
  await folderRow(page, "Work").getByTitle("New subfolder").click();
  await page.fill('input[placeholder="Subfolder name"]', "Projects");
  await page.press('input[placeholder="Subfolder name"]', "Enter");
  await waitForFolders(page, ["Work", "Projects"]);

  await folderRow(page, "Projects").hover();
  await folderRow(page, "Projects").getByTitle("New subfolder").click();
  await page.fill('input[placeholder="Subfolder name"]', "2024");
  await page.press('input[placeholder="Subfolder name"]', "Enter");
  await waitForFolders(page, ["Work", "Projects", "2024"]);
  const indents = await page.$$eval("[data-folder-id]", (rows) => rows.map((r) => r.style.paddingLeft));
  assertEqual(indents, ["12px", "28px", "44px"], "nesting indentation");

  await folderRow(page, "Work").dblclick();
  await page.fill('input[aria-label="Folder name"]', "Jobs");
  await page.press('input[aria-label="Folder name"]', "Enter");
  await waitForFolders(page, ["Jobs", "Projects", "2024"]);

  // A move keeps the folder's id: its note stays in it and it stays open.
  const projects = await inStore(page, async (store) => (await store.getFolders()).find((f) => f.name === "Projects").id);
  await inStore(page, (store, folderId) => store.createNote({ title: "Roadmap", folderId }), projects);
  await page.getByText("+ New Folder").click();
  await page.fill('input[placeholder="Folder name"]', "Archive");
  await page.press('input[placeholder="Folder name"]', "Enter");
  await waitForFolders(page, ["Jobs", "Projects", "2024", "Archive"]);
  await folderRow(page, "Projects").dragTo(folderRow(page, "Archive"));
  await waitForFolders(page, ["Jobs", "Archive", "Projects", "2024"]);
  const moved = await inStore(
    page,
    async (store, oldId) => {
      const folders = await store.getFolders();
      const byName = (n) => folders.find((f) => f.name === n);
      const note = (await store.getNotes({ search: "Roadmap" }))[0];
      return {
        projectsParent: byName("Projects").parentId === byName("Archive").id,
        grandParent: byName("2024").parentId === byName("Projects").id,
        noteFollows: note.folderId === byName("Projects").id,
        sameId: byName("Projects").id === oldId,
      };
    },
    projects,
  );
  assertEqual(moved, { projectsParent: true, grandParent: true, noteFollows: true, sameId: true }, "folder move");

  // Deleting a folder with subfolders asks; a no keeps everything, a yes removes the subtree.
  const questions = [];
  let answer = false;
  page.on("dialog", (d) => {
    questions.push(d.message());
    void (answer ? d.accept() : d.dismiss());
  });
  await folderRow(page, "Archive").hover();
  await folderRow(page, "Archive").getByTitle("Delete folder").click();
  await page.waitForTimeout(200);
  await waitForFolders(page, ["Jobs", "Archive", "Projects", "2024"]);
  answer = true;
  await folderRow(page, "Archive").hover();
  await folderRow(page, "Archive").getByTitle("Delete folder").click();
  await waitForFolders(page, ["Jobs"]);
  assertEqual(questions, ["Delete folder and all subfolders?", "Delete folder and all subfolders?"], "questions asked");
  const stored = await inStore(page, async (store) => (await store.getFolders()).map((f) => f.name));
  assertEqual(stored, ["Jobs"], "folders left in the store");
  // Its note keeps the deleted folder's id and stays listed under All Notes.
  await openNotes(page);
  await waitForTitles(page, ["Roadmap"]);
});

test("tag filter and tag chips", async ({ newContext }) => {
  const page = await notesPage(newContext);
  await inStore(page, async (store) => {
    const idea = await store.createTag("idea", "#40c057");
    const todo = await store.createTag("todo", null);
    await store.createNote({ title: "Idea note", tagIds: [idea.id] });
    await store.createNote({ title: "Todo note", tagIds: [todo.id] });
    await store.createNote({ title: "Plain note" });
  });
  await openNotes(page);
  assertEqual((await titles(page)).length, 3, "listed notes");

  await page.locator('[data-testid="tag-chip"] button', { hasText: "idea" }).click();
  await waitForTitles(page, ["Idea note"]);
  await page.locator('[data-testid="tag-chip"] button', { hasText: "todo" }).click();
  assertEqual((await titles(page)).sort(), ["Idea note", "Todo note"], "any of the selected tags");
  await page.getByText("Clear filters").click();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="note-title"]').length === 3);
  assertEqual(await page.getByText("Clear filters").count(), 0, "Clear filters hidden without filters");

  await page.getByText("+ tag").click();
  await page.fill('input[placeholder="tag name"]', "later");
  await page.press('input[placeholder="tag name"]', "Enter");
  const chip = page.locator('[data-testid="tag-chip"]', { hasText: "later" });
  await chip.waitFor();
  // personal, idea and todo are loaded: the fourth palette colour, on the dot (the text is a darker mix of it).
  assertEqual(await chip.evaluate((el) => getComputedStyle(el.querySelector("span.rounded-full")).backgroundColor), "rgb(250, 82, 82)", "new tag colour");
  assertEqual(await page.locator('[aria-label="Delete tag personal"]').count(), 0, "system tag has no ×");
  assertEqual(await page.locator('[aria-label="Delete tag idea"]').count(), 1, "a user tag has its ×");
  await chip.hover();
  await page.getByRole("button", { name: "Delete tag later" }).click();
  await chip.waitFor({ state: "detached" });
});

test("a workflow from the dialog creates its note, tasks and tags", async ({ newContext }) => {
  const page = await notesPage(newContext);
  await page.getByText("+ New Note").click();
  const dialog = page.getByRole("dialog", { name: "New from Template" });
  await dialog.waitFor();
  await dialog.locator('[data-testid="workflow-card"]', { hasText: "Travel Planner" }).waitFor();
  await page.fill('input[placeholder="Search templates..."]', "zz-no-such");
  await dialog.getByText('No templates match "zz-no-such"').waitFor();
  assertEqual(await dialog.getByTestId("template-count").textContent(), "0 templates", "footer count");
  await page.press('input[placeholder="Search templates..."]', "Escape");
  assertEqual(await page.inputValue('input[placeholder="Search templates..."]'), "", "Escape empties the search");
  assert(await dialog.isVisible(), "the first Escape keeps the dialog open");

  await dialog.locator('[data-testid="workflow-card"]', { hasText: "Travel Planner" }).click();
  // Its tasks count back from the trip, so it asks for the date first (two weeks ahead unless changed).
  await dialog.getByText("Its tasks are due in the days before this date.").waitFor();
  await dialog.getByRole("button", { name: "Create" }).click();
  await page.waitForURL(/\/notes\/[0-9a-f]{21}$/);
  const noteId = page.url().split("/").pop();
  const made = await inStore(
    page,
    async (store, id) => {
      const note = await store.getNote(id);
      const tags = await store.getTags();
      const travel = tags.filter((t) => t.name === "travel");
      const tasks = await store.getTasks();
      const links = await store.getLinks("note", id);
      const activity = await store.getActivityEvents({ type: "note_create" });
      return {
        title: note.title,
        noteTagged: note.tagIds.length === 1 && note.tagIds[0] === travel[0]?.id,
        folderId: note.folderId,
        travelTags: travel.map((t) => t.color),
        taskCount: tasks.length,
        topLevelWithTag: tasks.filter((t) => t.parentId === null && t.tagIds.includes(travel[0]?.id)).length,
        linkTargets: links.map((l) => l.targetId).sort().join() === tasks.map((t) => t.id).sort().join(),
        noteCreateActivities: activity.length,
        dueBeforeToday: tasks.filter((t) => t.dueDate && new Date(t.dueDate) < new Date(new Date().setHours(0, 0, 0, 0))).length,
      };
    },
    noteId,
  );
  assertEqual(
    made,
    {
      title: "Travel Planner",
      noteTagged: true,
      folderId: null,
      travelTags: ["#3b82f6"],
      taskCount: 10,
      topLevelWithTag: 5,
      linkTargets: true,
      noteCreateActivities: 0,
      dueBeforeToday: 0,
    },
    "workflow records",
  );
});

test("a blank note from the dialog lands in the selected folder with the selected tag", async ({ newContext }) => {
  const page = await notesPage(newContext);
  await inStore(page, async (store) => {
    await store.createFolder("Work");
    await store.createTag("idea");
  });
  await openNotes(page);
  await folderRow(page, "Work").click();
  await page.locator('[data-testid="tag-chip"] button', { hasText: "idea" }).click();
  await page.getByText("Create your first note").click();
  await page.getByTestId("blank-card").click();
  await page.waitForURL(/\/notes\/[0-9a-f]{21}$/);
  const noteId = page.url().split("/").pop();
  const made = await inStore(
    page,
    async (store, id) => {
      const note = await store.getNote(id);
      const work = (await store.getFolders()).find((f) => f.name === "Work");
      const idea = (await store.getTags()).find((t) => t.name === "idea");
      const activity = await store.getActivityEvents({ type: "note_create" });
      return {
        title: note.title,
        content: note.content,
        inWork: note.folderId === work.id,
        tagged: JSON.stringify(note.tagIds) === JSON.stringify([idea.id]),
        logged: activity.filter((a) => a.metadata?.noteId === id).length,
      };
    },
    noteId,
  );
  assertEqual(made, { title: "Untitled", content: "", inWork: true, tagged: true, logged: 1 }, "blank note");
});

test("a list of 3,000 notes draws about a screenful of rows and scrolls to its last note", async ({ newContext }) => {
  const page = await notesPage(newContext);
  await inStore(page, async (store) => {
      for (let i = 0; i < 3000; i++) await store.createNote({ title: `Note ${i}`, content: i % 3 === 0 ? "" : `words of note ${i} `.repeat(i % 7) });
  });
  await openNotes(page);
  await waitForTitles(page, await titles(page)); // settled
  const drawn = await page.locator('[data-testid="note-row"]').count();
  assert(drawn > 5 && drawn < 60, `rows drawn for a 800 px window: ${drawn}`);
  // Notes written in one millisecond tie; the store's own order says which comes first and last.
  const order = await inStore(page, (store) => store.getNotes({ sortBy: "updated", sortOrder: "desc" }).then((ns) => [ns[0].title, ns.at(-1).title]));
  assertEqual((await titles(page))[0], order[0], "first row");
  // Scrolling to the end (the list measures rows as it goes, so the end may move
  // while rows are measured) reaches the oldest note, drawn inside the window.
  await page.waitForFunction(async (lastTitle) => {
    const list = document.querySelector('[data-testid="note-list"]');
    list.scrollTop = list.scrollHeight;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const rows = [...document.querySelectorAll('[data-testid="note-row"]')];
    const last = rows.at(-1);
    return last?.querySelector('[data-testid="note-title"]').textContent === lastTitle && last.getBoundingClientRect().bottom <= innerHeight;
  }, order[1], { timeout: 20_000, polling: 200 });
  assert((await page.locator('[data-testid="note-row"]').count()) < 80, "rows drawn at the end of the list");
});

test("folders by keyboard: one Tab stop, arrows walk and open the tree, Enter chooses, F2 renames, the row's buttons follow it", async ({ newContext }) => {
  const page = await notesPage(newContext);
  await inStore(page, async (store) => {
    const projects = await store.createFolder("Projects");
    await store.createFolder("Garden", projects.id);
    await store.createFolder("Reading");
    const garden = (await store.getFolders()).find((f) => f.name === "Garden");
    await store.createNote({ title: "Seed order", folderId: garden.id });
    await store.createNote({ title: "Loose note" });
  });
  await openNotes(page);
  await waitForFolders(page, ["Projects", "Reading"]);
  // A row's name is its folder's name (its buttons have their own).
  const focused = () =>
    page.evaluate(() => {
      const e = document.activeElement;
      return `${e.getAttribute("role") ?? e.tagName}: ${(e.querySelector('[id^="folder-name-"]') ?? e).textContent.trim()}`;
    });
  const tree = page.getByRole("tree", { name: "Folders" });

  // The tree is one stop: Tab from the search field's side lands on the chosen row, All Notes.
  await tree.getByRole("treeitem", { name: "All Notes" }).focus();
  assertEqual(await tree.locator('[tabindex="0"]').count(), 1, "one Tab stop in the tree");
  const steps = [
    ["ArrowDown", "treeitem: Projects"],
    ["ArrowRight", "treeitem: Projects"],
    ["ArrowRight", "treeitem: Garden"],
    ["ArrowLeft", "treeitem: Projects"],
    ["End", "treeitem: Reading"],
    ["ArrowUp", "treeitem: Garden"],
  ];
  for (const [key, expected] of steps) {
    await page.keyboard.press(key);
    assertEqual(await focused(), expected, `after ${key}`);
  }
  await page.keyboard.press("Enter");
  await waitForTitles(page, ["Seed order"]);
  await page.waitForFunction(() => document.querySelector('[role="treeitem"][aria-selected="true"] [id^="folder-name-"]')?.textContent.trim() === "Garden");
  assertEqual(await tree.getByRole("treeitem", { name: "Projects" }).getAttribute("aria-expanded"), "true", "Projects shown open");

  // Tab from the row reaches its own buttons, then leaves the tree.
  await page.keyboard.press("Tab");
  assertEqual(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "New subfolder in Garden", "first button of the row");
  await page.keyboard.press("Tab");
  assertEqual(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "Delete folder Garden", "second button of the row");
  await page.keyboard.press("Tab");
  assertEqual(await page.evaluate(() => document.activeElement.textContent.trim()), "+ New Folder", "out of the tree");
  // The row's buttons show only while the focus is in the row, so Shift+Tab lands on the row itself.
  await page.keyboard.press("Shift+Tab");
  assertEqual(await focused(), "treeitem: Garden", "Shift+Tab comes back to the row the keyboard left");

  await page.keyboard.press("F2");
  await page.keyboard.type("Vegetables");
  await page.keyboard.press("Enter");
  await waitForFolders(page, ["Projects", "Vegetables", "Reading"]);
  await page.waitForFunction(() => document.activeElement?.querySelector('[id^="folder-name-"]')?.textContent.trim() === "Vegetables");
  await page.keyboard.press("Home");
  await page.keyboard.press(" ");
  await waitForTitles(page, ["Loose note", "Seed order"]);
});
