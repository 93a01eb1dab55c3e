// Home and the Trash in Chromium against the built page: the welcome's answers,
// and notes trashed from the editor restored, deleted after a question, or emptied.
import { test, assert, assertEqual, openPage, putRecords } from "./harness.mjs";

const trashTitles = (page) => page.getByTestId("trash-title").allTextContents();

/** Makes a note through the store, opens it and moves it to the Trash with the editor's button. */
async function trashFromEditor(page, title) {
  const id = await page.evaluate((t) => window.__qm_store.createNote({ title: t, content: `${t} text` }).then((n) => n.id), title);
  await page.goto(`/notes/${id}?devapi`);
  await page.getByRole("button", { name: "Move to trash" }).click();
  await page.waitForURL(/\/notes$/);
  return id;
}

async function openTrash(page) {
  await page.locator('[data-testid="sidebar"] a[href="/trash"]').click();
  await page.getByTestId("trash-view").waitFor();
}

test("a note trashed in the editor is restored first under Recent, deleted only after a yes", async ({ newContext }) => {
  const page = await openPage(newContext, "/notes?devapi");
  await page.evaluate(() => window.__qm_store.createNote({ title: "Older note" }));
  const id = await trashFromEditor(page, "Seneca");
  // Said by the page's polite live region, since the editor that was left cannot say it.
  await page.waitForFunction(() => document.querySelector('#qm-announcer[role="status"]')?.textContent === "Seneca moved to the Trash");
  await openTrash(page);
  await page.getByText("Deleted Just now").waitFor();
  assertEqual(await trashTitles(page), ["Seneca"], "trash rows");
  assertEqual(await page.getByTestId("trash-count").textContent(), "1", "pill");

  await page.getByTestId("trash-row").hover();
  await page.getByRole("button", { name: "Restore" }).click();
  await page.getByText("Trash is empty").waitFor();
  await page.locator('[data-testid="sidebar"] a[href="/notes"]').click();
  await page.waitForFunction(() => document.querySelector('[data-testid="note-title"]')?.textContent === "Seneca");

  await trashFromEditor(page, "Seneca again");
  await openTrash(page);
  const questions = [];
  let answer = false;
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void (answer ? dialog.accept() : dialog.dismiss());
  });
  await page.getByTestId("trash-row").hover();
  await page.getByRole("button", { name: "Delete" }).click();
  assertEqual(questions, ["Permanently delete this note? This cannot be undone."], "question");
  const archivedAfterNo = await page.evaluate(() => window.__qm_store.getArchivedNotes().then((n) => n.map((x) => x.title)));
  assertEqual(archivedAfterNo, ["Seneca again"], "stored after no");
  assertEqual(await trashTitles(page), ["Seneca again"], "rows after no");
  answer = true;
  await page.getByRole("button", { name: "Delete" }).click();
  await page.getByText("Trash is empty").waitFor();
  const stored = await page.evaluate(() => window.__qm_store.getNotes().then((n) => n.map((x) => x.title)));
  assert(!stored.includes("Seneca again") && stored.includes("Seneca"), `stored notes: ${stored}`);
  assert((await page.evaluate((i) => window.__qm_store.getNote(i), id)) !== null, "the restored note stays");
});

test("Empty Trash with one note asks in the plural form", async ({ newContext }) => {
  const page = await openPage(newContext, "/notes?devapi");
  await trashFromEditor(page, "Lonely");
  await openTrash(page);
  const questions = [];
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void dialog.accept();
  });
  await page.getByRole("button", { name: "Empty Trash" }).click();
  await page.getByText("Trash is empty").waitFor();
  assertEqual(questions, ["Permanently delete 1 notes? This cannot be undone."], "question");
  assertEqual(await page.evaluate(() => window.__qm_store.getArchivedNotes().then((n) => n.length)), 0, "archived left");
});

test("Home on an empty store switches to dark at once, and Start writing greets by name", async ({ newContext }) => {
  const page = await openPage(newContext, "/home?devapi");
  await page.getByRole("heading", { name: "quillmoor." }).waitFor();
  await page.getByRole("button", { name: "Dark" }).click();
  assert(await page.evaluate(() => document.documentElement.classList.contains("dark")), "dark at once");
  await page.getByPlaceholder("Your name").fill("Ada");
  await page.getByRole("button", { name: "Start writing →" }).click();
  await page.waitForURL(/\/today$/);
  await page.waitForFunction(() => /, Ada!$/.test(document.querySelector('[data-testid="greeting"]')?.textContent ?? ""));
  assertEqual(await page.evaluate(() => localStorage.getItem("qm_use_case")), "all", "use case");
});

test("a Trash among 3,000 notes, some with their times stored as text, lists every one newest first", async ({ newContext }) => {
  const page = await openPage(newContext, "/today");
  await page.locator('[data-testid="today"] .cm-line').first().waitFor();
  const base = Date.parse("2026-01-01T00:00:00.000Z");
  const notes = [];
  for (let i = 0; i < 3000; i++) {
    const at = new Date(base + i * 3_600_000);
    // Every seventh note as an older version stored it: its times as text.
    const time = i % 7 === 0 ? at.toISOString() : at;
    notes.push({ id: `n${String(i).padStart(5, "0")}`, title: `Note ${i}`, content: "words ".repeat(300), format: "markdown", folderId: null, tagIds: [], pinned: false, archived: i % 50 === 3, wordCount: 300, dailyDate: null, createdAt: time, updatedAt: time });
  }
  await putRecords(page, "notes", notes);
  const expected = notes.filter((n) => n.archived).reverse().map((n) => n.title);
  await page.goto("/trash");
  await page.getByTestId("trash-count").waitFor();
  assertEqual(await page.getByTestId("trash-count").textContent(), String(expected.length), "pill");
  assertEqual(await trashTitles(page), expected, "rows");
});
