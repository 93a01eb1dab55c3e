// On a phone-sized touch screen there is no hover: the controls a mouse finds
// by hovering (a note row's pin, a folder row's "New subfolder" and "Delete
// folder", a tag chip's "×") are always shown, with targets of at least 40 px,
// and work by tapping.
import { assert, assertEqual, test } from "./harness.mjs";

const MIN_TARGET_PX = 40;

const folderRow = (page, name) => page.locator("[data-folder-id]", { has: page.locator("span.truncate", { hasText: new RegExp(`^${name}$`) }) });

/** Taps `locator` after checking it is shown and at least 40 by 40 pixels. */
async function tapTarget(locator, what) {
  await locator.waitFor({ state: "visible" });
  const box = await locator.boundingBox();
  assert(box.width >= MIN_TARGET_PX && box.height >= MIN_TARGET_PX, `${what} is ${box.width}×${box.height} px`);
  await locator.tap();
}

test("at 390 px by touch, a note is pinned, a subfolder added and deleted, and a tag chip deleted", async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  page.on("dialog", (d) => void d.accept());
  await page.goto("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.evaluate(async () => {
    const store = window.__qm_store;
    const tag = await store.createTag("errand", null);
    await store.createFolder("Projects", null);
    await store.createNote({ title: "Shopping", tagIds: [tag.id] });
  });
  await page.reload();
  const row = page.locator('[data-testid="note-row"]', { hasText: "Shopping" });
  await row.waitFor();
  assert(await page.evaluate(() => matchMedia("(hover: none) and (pointer: coarse)").matches), "a touch screen without hover");

  await tapTarget(row.getByTitle("Pin to top"), "the pin");
  await row.getByTestId("pinned-glyph").waitFor();
  assertEqual(await page.evaluate(() => location.pathname), "/notes", "the tap pins without opening the note");
  await page.waitForFunction(async () => (await window.__qm_store.getNotes())[0]?.pinned === true);

  await page.getByTitle("Toggle folders & tags").tap();
  await page.getByTestId("organize-panel").waitFor();
  await tapTarget(folderRow(page, "Projects").getByTitle("New subfolder"), "New subfolder");
  await page.getByPlaceholder("Subfolder name").fill("Receipts");
  await page.keyboard.press("Enter");
  await folderRow(page, "Receipts").waitFor();
  await tapTarget(folderRow(page, "Receipts").getByTitle("Delete folder"), "Delete folder");
  await folderRow(page, "Receipts").waitFor({ state: "detached" });
  assertEqual(await page.evaluate(async () => (await window.__qm_store.getFolders()).map((f) => f.name)), ["Projects"], "folders left");

  await tapTarget(page.getByRole("button", { name: "Delete tag errand" }), "the tag chip's ×");
  await page.getByRole("button", { name: "Delete tag errand" }).waitFor({ state: "detached" });
  const tags = await page.evaluate(async () => (await window.__qm_store.getTags()).map((t) => t.name));
  assert(!tags.includes("errand"), `tags left: ${tags}`);
});
