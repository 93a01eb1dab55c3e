// The note page in Chromium against the built page: hidden marks at the caret,
// task boxes, the selection bar, and auto-save that keeps every keystroke
// across reloads, quick exits and closed pages.
import { test, assert, assertEqual } from "./harness.mjs";

async function freshContext(newContext) {
  const ctx = await newContext({ viewport: { width: 1200, height: 800 } });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  return ctx;
}

async function storeReady(page) {
  await page.waitForFunction(() => window.__qm_store !== undefined);
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

/** Creates a note through the store and opens its page; resolves with the page and the note id. */
async function openNote(ctx, title, content) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/notes?devapi");
  await storeReady(page);
  const id = await inStore(page, (store, a) => store.createNote({ title: a.title, content: a.content }).then((n) => n.id), { title, content });
  await gotoNote(page, id, content);
  return { page, id };
}

async function gotoNote(page, id, content) {
  await page.goto(`/notes/${id}?devapi`);
  await storeReady(page);
  await page.waitForSelector(".cm-content");
  if (content) await page.waitForFunction((c) => document.querySelector(".cm-content").innerText.length > 0 || c === "", content);
}

const storedContent = (page, id) => inStore(page, (store, noteId) => store.getNote(noteId).then((n) => n.content), id);
/** A line's text as a reader sees it: without the marks the live preview hides. */
const lineText = (page, n) =>
  page.locator(".cm-line").nth(n).evaluate((line) => {
    const copy = line.cloneNode(true);
    for (const hidden of copy.querySelectorAll(".cm-syntax-hidden")) hidden.remove();
    return copy.textContent;
  });

test("marks hide away from the caret and show on its line", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page } = await openNote(ctx, "Marks", "# Title\n\n**bold** and *it*");
  // Not focused: every line shows its hidden form.
  assertEqual([await lineText(page, 0), await lineText(page, 2)], ["Title", "bold and it"], "unfocused lines");
  await page.locator(".cm-line").nth(2).click();
  assertEqual(await lineText(page, 2), "**bold** and *it*", "caret line");
  assertEqual(await lineText(page, 0), "Title", "other line");
  await page.keyboard.press("Control+Home");
  assertEqual(await lineText(page, 0), "# Title", "heading on the caret line");
  const hidden = await page.$$eval(".cm-syntax-hidden", (els) => els.map((e) => e.getBoundingClientRect().width));
  assert(hidden.length > 0 && hidden.every((w) => w === 0), `hidden marks take no room: ${hidden}`);
});

test("a task box ticks by click without moving the caret, and is saved", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Tasks", "first line\n  - [ ] milk\n- [x] eggs");
  await page.locator(".cm-line").first().click();
  await page.keyboard.press("End");
  await page.locator(".cm-task-checkbox-input").first().click();
  await page.locator(".cm-task-checkbox-input").nth(1).click();
  const caret = await page.evaluate(() => {
    const sel = window.getSelection();
    return sel.anchorNode.textContent.slice(0, sel.anchorOffset);
  });
  assertEqual(caret, "first line", "caret stays at the end of the first line");
  await page.waitForTimeout(800);
  assertEqual(await storedContent(page, id), "first line\n  - [x] milk\n- [ ] eggs", "stored text");
});

test("the selection bar floats above the selection, inside the window", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page } = await openNote(ctx, "Bar", "intro\n\nsome words to select here");
  const bar = page.locator(".selection-format-bar");
  assertEqual(await bar.evaluate((e) => getComputedStyle(e).opacity), "0", "hidden without a selection");
  // Tab from the title walks the page's controls to the end of the page and never into the hidden bar.
  await page.locator('input[aria-label="Note title"]').focus();
  for (let i = 1; ; i++) {
    await page.keyboard.press("Tab");
    const at = await page.evaluate(() => (document.activeElement?.closest(".selection-format-bar") ? "bar" : document.activeElement === document.body ? "end" : "page"));
    assert(at !== "bar", `Tab ${i} is in the hidden bar`);
    if (at === "end") break;
    assert(i < 100, "Tab reaches the end of the page");
  }
  await page.locator(".cm-line").nth(2).click();
  await page.keyboard.press("Home");
  await page.keyboard.press("Shift+End");
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".selection-format-bar")).opacity === "1");
  assertEqual(await bar.getAttribute("aria-hidden"), null, "shown to assistive technology while showing");
  const [barBox, lineBox] = await Promise.all([bar.boundingBox(), page.locator(".cm-line").nth(2).boundingBox()]);
  assert(barBox.y + barBox.height <= lineBox.y + 4, `bar ${JSON.stringify(barBox)} above line ${JSON.stringify(lineBox)}`);
  assert(barBox.x >= 8 && barBox.x + barBox.width <= 1200 - 8, `bar inside the window: ${JSON.stringify(barBox)}`);
  await bar.locator(".selection-format-btn").first().click();
  assertEqual(await page.evaluate(() => document.querySelector(".cm-line:nth-child(3)").innerText), "**some words to select here**", "bold applied");
  await page.keyboard.press("ArrowRight");
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".selection-format-bar")).opacity === "0");
});

test("typed text is saved and survives a reload", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Save", "start");
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" and more");
  await page.waitForTimeout(800);
  await page.reload();
  await page.waitForSelector(".cm-content");
  await page.waitForFunction(() => document.querySelector(".cm-content").innerText.includes("more"));
  assertEqual(await storedContent(page, id), "start and more", "stored after reload");
  assert((await page.locator("[data-testid=last-saved]").innerText()).startsWith("Last saved: "), "status bar shows the save time");
});

// Each way of leaving right after typing, well inside the 500 ms quiet time.
const exits = [
  ["the back button", async (page) => page.locator("[aria-label='Back to notes']").click()],
  ["a reload", async (page) => page.reload()],
  ["following a wiki link", async (page) => page.locator(".cm-wiki-link").click()],
];
for (const [name, leave] of exits) {
  test(`text typed just before ${name} is kept`, async ({ newContext }) => {
    const ctx = await freshContext(newContext);
    const { page, id } = await openNote(ctx, "Quick", "intro\n[[Elsewhere]]\nend");
    await page.locator(".cm-line").first().click();
    await page.keyboard.press("End");
    await page.keyboard.type(" typed");
    await page.waitForTimeout(50);
    await leave(page);
    await page.waitForTimeout(300);
    await storeReady(page);
    assertEqual(await storedContent(page, id), "intro typed\n[[Elsewhere]]\nend", "stored text");
  });
}

test("text typed just before the page is closed is there when the note opens again", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Close", "before");
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" after");
  await page.close({ runBeforeUnload: true });
  const again = await ctx.newPage();
  await gotoNote(again, id, "x");
  await again.waitForFunction(() => document.querySelector(".cm-content").innerText.includes("after"));
  await again.waitForTimeout(300);
  assertEqual(await storedContent(again, id), "before after", "stored text");
});
