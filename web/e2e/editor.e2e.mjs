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
  await page.locator('[aria-label="Note title"]').focus();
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

/** Waits until the stored note's `field` satisfies `check`; resolves with it. */
async function waitForField(page, id, field, check) {
  for (let tries = 0; ; tries++) {
    const value = await inStore(page, (store, a) => store.getNote(a.id).then((n) => n[a.field]), { id, field });
    if (check(value)) return value;
    if (tries > 100) throw new Error(`stored ${field} never matched ${check}: ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test("a long title shows whole at every width, stops at 200 characters and moves on with Enter", async ({ newContext }) => {
  const typed =
    "Minutes of the allotment society's spring meeting about the north field hedgerow restoration, the new water butts, the shed roof " +
    "and the rota for the summer months — with one more clause that runs well past the limit";
  for (const width of [390, 800, 1280]) {
    const ctx = await newContext({ viewport: { width, height: 800 } });
    const { page, id } = await openNote(ctx, "", "body text");
    const title = page.getByRole("textbox", { name: "Note title" });
    await title.click();
    await page.keyboard.type(typed);
    const saved = await waitForField(page, id, "title", (t) => t.length === 200);
    assertEqual(saved, typed.slice(0, 200), `at ${width} px: at most 200 characters, as typed`);
    // Every line shows: nothing scrolls inside the field, nothing runs past its right edge.
    const box = await title.evaluate((el) => ({
      sh: el.scrollHeight, ch: el.clientHeight, sw: el.scrollWidth, cw: el.clientWidth,
      lines: Math.round((el.clientHeight - parseFloat(getComputedStyle(el).paddingTop) * 2) / parseFloat(getComputedStyle(el).lineHeight)),
    }));
    assert(box.sh <= box.ch + 1 && box.sw <= box.cw + 1, `at ${width} px the whole title shows: ${JSON.stringify(box)}`);
    assert(box.lines >= 2, `at ${width} px the long title wraps: ${JSON.stringify(box)}`);
    // The header keeps its one-line title, cut with an ellipsis.
    const header = await page.locator(".editor-header span.truncate").evaluate((el) => ({ cut: el.scrollWidth > el.clientWidth, ellipsis: getComputedStyle(el).textOverflow, text: el.textContent }));
    assert(header.cut && header.ellipsis === "ellipsis" && header.text === saved, `at ${width} px the header's title is cut: ${JSON.stringify(header)}`);
    // Enter puts no line break in the title and moves the focus into the text.
    await page.keyboard.press("Enter");
    assert(await page.evaluate(() => document.activeElement?.classList.contains("cm-content")), `at ${width} px Enter moves to the editor`);
    await page.keyboard.type("X");
    await waitForField(page, id, "content", (t) => t.includes("X"));
    assertEqual(await waitForField(page, id, "title", () => true), saved, `at ${width} px the title after Enter`);
    await ctx.close();
  }
});

test("a title pasted over several lines is kept on one line", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "", "");
  const title = page.getByRole("textbox", { name: "Note title" });
  await title.click();
  // As a paste puts it in: the text in one input, its line breaks and all.
  await page.keyboard.insertText("Trip plan\nday one\r\nday two");
  await page.keyboard.type("!");
  assertEqual(await waitForField(page, id, "title", (t) => t.endsWith("!")), "Trip plan day one day two!", "stored title");
});

test("the format bar stays clear of the caret's line at the end of a long note", async ({ newContext }) => {
  const body = Array.from({ length: 120 }, (_, i) => `Line ${i} of a long note about the garden.`).join("\n");
  for (const [width, height] of [[390, 700], [800, 600], [1280, 800]]) {
    const ctx = await newContext({ viewport: { width, height } });
    const { page } = await openNote(ctx, "Long", body);
    await page.locator(".cm-line").first().click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" More.");
    await page.keyboard.press("Enter");
    await page.keyboard.type("A new last line.");
    // Two frames: the scroll the typing asked for is done.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const bar = await page.locator(".format-bar").boundingBox();
    const line = await page.locator(".cm-line", { hasText: "A new last line." }).boundingBox();
    assert(line && line.y + line.height <= bar.y, `at ${width}×${height} the caret's line ${JSON.stringify(line)} ends above the bar ${JSON.stringify(bar)}`);
    await ctx.close();
  }
});
