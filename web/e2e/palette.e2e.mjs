// The command palette in Chromium against the built page: opening and closing
// with Ctrl+K, the recent notes and the search, New Note from another view,
// Ctrl+K inside the editor, and the overlay above everything beneath it.
import { test, assert, assertEqual, coveredBy, openPage } from "./harness.mjs";

async function open(newContext, path) {
  const page = await openPage(newContext, path);
  await page.waitForSelector('[data-testid="sidebar"]');
  return page;
}

const labels = (page) => page.getByTestId("palette-label").allTextContents();
const searchBox = (page) => page.getByPlaceholder("Type a command or search notes...");
const COMMANDS = ["New Note", "Go to Notes", "Go to Tasks", "Import Notes", "Settings", "Toggle Sidebar"];

test("Ctrl+K toggles the palette; two letters find Settings and a note by its title only", async ({ newContext }) => {
  const page = await open(newContext, "/tasks?devapi");
  await page.evaluate(async () => {
    await window.__qm_store.createNote({ title: "Seneca", content: "letters" });
    await window.__qm_store.createNote({ title: "Groceries", content: "sesame seeds" });
  });
  await page.locator("body").click({ position: { x: 600, y: 400 } });
  await page.keyboard.press("Control+k");
  await searchBox(page).waitFor();
  await page.waitForFunction(() => document.activeElement?.placeholder === "Type a command or search notes...");
  await page.getByText("📝 Recent Notes").waitFor();
  assertEqual((await labels(page)).slice(0, 6), COMMANDS, "commands first");
  assert((await labels(page)).includes("Seneca"), "recent notes listed");
  await page.keyboard.press("Control+k");
  await page.getByTestId("command-palette").waitFor({ state: "detached" });

  await page.keyboard.press("Control+k");
  await searchBox(page).fill("se");
  await page.getByText("🔍 Search Results").waitFor();
  assertEqual(await labels(page), ["Settings", "Seneca"], "labels for se");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.waitForURL(/\/notes\/[0-9a-f]{21}$/);
  await page.waitForSelector(".cm-content");
  await page.waitForFunction(() => document.querySelector(".cm-content").innerText.includes("letters"));
});

test("New Note from the palette on Tasks lands in the notes list with the new-note dialog open", async ({ newContext }) => {
  const page = await open(newContext, "/tasks?devapi");
  await page.keyboard.press("Control+k");
  await searchBox(page).fill("new");
  await page.keyboard.press("Enter");
  await page.waitForURL(/\/notes$/);
  await page.getByRole("dialog", { name: "New from Template" }).waitFor();
  await page.getByTestId("notes-view").waitFor();
});

test("Ctrl+K in the editor inserts a link and leaves the palette closed; the palette covers the format bar and the timer", async ({ newContext }) => {
  const page = await open(newContext, "/notes?devapi");
  const id = await page.evaluate(() => window.__qm_store.createNote({ title: "Links", content: "" }).then((n) => n.id));
  await page.goto(`/notes/${id}?devapi`);
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+k");
  await page.waitForFunction(() => document.querySelector(".cm-content").innerText.includes("[text](url)"));
  assertEqual(await page.getByTestId("command-palette").count(), 0, "palette after Ctrl+K in the editor");

  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press("Control+k");
  await searchBox(page).waitFor();
  for (const selector of [".format-bar-btn", ".floating-timer button"]) {
    assert(await coveredBy(page, '[data-testid="command-palette"]', selector), `${selector} shows through the palette`);
  }
});
