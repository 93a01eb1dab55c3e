// Tables and typing aids on the note page in Chromium: the drawn grid, the
// table keys, the actions popup's placement, and undo after a smart quote.
import { test, assert, assertEqual } from "./harness.mjs";
import { freshContext, openNote, waitForStored } from "./note-page.mjs";

const TABLE = "| a | b |\n| --- | :-: |\n| 1 | 2 |";

/** Puts the caret into the table cell holding `text` by pressing on it. */
async function pressCell(page, text) {
  await page.locator(".cm-table-cell", { hasText: text }).first().click();
}

test("a table is drawn as a grid: hidden separator and pipes, centred column, 95 % wide", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page } = await openNote(ctx, "Grid", `Intro\n\n${TABLE}`);
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".cm-table-row")).getPropertyValue("--table-width") !== "");
  const drawn = await page.evaluate(() => {
    const lines = Array.from(document.querySelectorAll(".cm-line"));
    const row = (i) => lines[i].className;
    const content = document.querySelector(".cm-content");
    const cs = getComputedStyle(content);
    const inner = content.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    const last = lines[4];
    const cells = Array.from(last.querySelectorAll(".cm-table-cell"));
    return {
      classes: [row(2), row(3), row(4)].map((c) => c.replace("cm-line", "").trim()),
      separatorHeight: lines[3].getBoundingClientRect().height,
      pipeWidths: Array.from(last.querySelectorAll(".cm-table-pipe")).map((p) => p.getBoundingClientRect().width),
      align: cells.map((c) => getComputedStyle(c).textAlign),
      share: last.getBoundingClientRect().width / inner,
      sameColumns: Math.abs(cells[0].getBoundingClientRect().width - cells[1].getBoundingClientRect().width) <= 1,
      oneLine: cells.every((c) => Math.abs(c.getBoundingClientRect().top - cells[0].getBoundingClientRect().top) < 1),
    };
  });
  assertEqual(drawn.classes, ["cm-table-row cm-table-header", "cm-table-separator", "cm-table-row cm-table-last-row"], "line classes");
  assert(drawn.separatorHeight <= 4, `separator drawn as a thin rule: ${drawn.separatorHeight}px`);
  assert(drawn.pipeWidths.every((w) => w === 0), `pipes take no room: ${drawn.pipeWidths}`);
  assertEqual(drawn.align[1], "center", "second column");
  assert(drawn.share > 0.93 && drawn.share <= 0.96, `row spans about 95 % of the content: ${drawn.share}`);
  assert(drawn.sameColumns && drawn.oneLine, "equal columns side by side on one line");
});

test("a table far down a note is laid out once it is scrolled into view", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const prose = Array.from({ length: 300 }, (_, i) => `Line ${i} of the prose above the table.`).join("\n\n");
  const { page } = await openNote(ctx, "Far table", `${prose}\n\n${TABLE}\n\nEnd`);
  await page.locator(".cm-content").click();
  await page.evaluate(() => {
    const scroller = document.querySelector(".cm-scroller");
    scroller.scrollTop = scroller.scrollHeight;
  });
  await page.waitForFunction(() => {
    const row = document.querySelector(".cm-table-last-row");
    return row && getComputedStyle(row).getPropertyValue("--table-width") !== "";
  });
  const share = await page.evaluate(() => {
    const content = document.querySelector(".cm-content");
    const cs = getComputedStyle(content);
    const inner = content.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    return document.querySelector(".cm-table-last-row").getBoundingClientRect().width / inner;
  });
  assert(share > 0.93 && share <= 0.96, `row spans about 95 % of the content: ${share}`);
});

test("column widths hold while typing in a cell and follow its text once the caret leaves the table", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page } = await openNote(ctx, "Widths", `Intro\n\n${TABLE}`);
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".cm-table-row")).getPropertyValue("--table-width") !== "");
  const widths = () =>
    page.evaluate(() => Array.from(document.querySelectorAll(".cm-table-last-row .cm-table-cell")).map((c) => Math.round(c.getBoundingClientRect().width)));
  const before = await widths();
  await pressCell(page, "1");
  await page.keyboard.type(" with a much longer text in the first column than in the second one");
  // Two frames: any layout the typing asked for has run.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assertEqual(await widths(), before, "widths while the caret is in the table");
  await page.getByText("Intro").click();
  await page.waitForFunction((w) => {
    const cells = document.querySelectorAll(".cm-table-last-row .cm-table-cell");
    return Math.round(cells[0].getBoundingClientRect().width) > w;
  }, before[0]);
  const after = await widths();
  assert(after[0] > after[1], `the longer column is wider once measured again: ${after}`);
});

test("table keys: Tab to the next cell, Enter adds a row, Escape twice leaves the table", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Keys", TABLE);
  await pressCell(page, "a");
  await page.keyboard.press("Tab");
  await page.keyboard.type("B");
  await waitForStored(page, id, (t) => t.startsWith("| a | B |"));
  await pressCell(page, "2");
  await page.keyboard.press("Enter");
  await page.keyboard.type("x");
  await waitForStored(page, id, (t) => t.endsWith("| 1 | 2 |\n| x |  |"));
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");
  await page.keyboard.type("after");
  const text = await waitForStored(page, id, (t) => t.endsWith("after"));
  assertEqual(text, "| a | B |\n| --- | :-: |\n| 1 | 2 |\n| x |  |\nafter", "stored text");
});

test("a table typed line by line by keys, then Enter twice and a sentence, is stored as typed", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Typed table", "Groceries for the week:");
  await page.locator(".cm-line").first().click();
  await page.keyboard.press("Control+End");
  const lines = ["| Name | Qty |", "| --- | --- |", "| Apples | 3 |", "| Pears | 12 |"];
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press("Enter");
  }
  await page.keyboard.press("Enter");
  await page.keyboard.type("End of note.");
  const typed = ["Groceries for the week:", "", ...lines, "", "End of note."].join("\n");
  const stored = await waitForStored(page, id, (t) => t.endsWith("note."));
  assertEqual(stored, typed, "stored text");
  // What was typed is a table: a header over its separator and two rows, the sentence outside it.
  await page.waitForSelector(".cm-table-header");
  assertEqual(await page.locator(".cm-table-row").count(), 3, "drawn rows");
  assertEqual(await page.locator(".cm-line", { hasText: "End of note." }).getAttribute("class"), "cm-line", "the sentence is a plain line");
});

// Hovers the cell `col` of the row on line `line` and presses its actions button.
async function openPopup(page, line, col) {
  const btn = page.locator(`.cm-table-action-btn[data-line="${line}"][data-col="${col}"]`);
  await page.locator(".cm-line", { has: btn }).locator(".cm-table-cell").nth(col).hover();
  await page.waitForFunction((el) => getComputedStyle(el).opacity === "0.5", await btn.elementHandle());
  const box = await btn.boundingBox();
  // The button itself is a zero-size anchor; its icon is what a person presses.
  await btn.locator("svg").click();
  const popup = page.locator(".cm-table-action-popup");
  await popup.waitFor();
  return { btn: box, popup: await popup.boundingBox(), items: await popup.locator(":scope > div").allTextContents() };
}

test("the actions popup opens below its button, above it near the window's bottom, and closes on an outside press", async ({ newContext }) => {
  const ctx = await freshContext(newContext, { width: 1000, height: 700 });
  const filler = Array.from({ length: 60 }, (_, i) => `Line ${i}`).join("\n");
  const { page, id } = await openNote(ctx, "Popup", `${TABLE}\n${filler}\n${TABLE.replace("a", "top").replace("1", "z")}`);

  const below = await openPopup(page, 3, 0);
  assert(Math.abs(below.popup.y - (below.btn.y + below.btn.height + 4)) <= 2, `below the button: ${JSON.stringify(below)}`);
  assertEqual(below.items, ["Align columnLeftCenterRight", "Add rowAboveBelow", "Add columnBeforeAfter", "Move rowUpDown", "Move columnLeftRight", "Delete row", "Delete column"], "items");
  await page.mouse.click(900, 20);
  await page.waitForFunction(() => !document.querySelector(".cm-table-action-popup"));

  // The last table brought to the window's bottom edge.
  await page.locator(".cm-line", { hasText: "Line 5" }).first().click();
  await page.keyboard.press("Control+End");
  await page.locator(".cm-table-cell", { hasText: "z" }).evaluate((el) => el.scrollIntoView({ block: "end" }));
  const above = await openPopup(page, 66, 0);
  assert(Math.abs(above.popup.y + above.popup.height - (above.btn.y - 4)) <= 2, `above the button: ${JSON.stringify(above)}`);
  assertEqual(await page.locator(".cm-table-action-popup").count(), 1, "one popup on the page");
  await page.locator(".cm-table-action-popup .cm-table-action-single", { hasText: "Delete row" }).click();
  const text = await waitForStored(page, id, (t) => !t.includes("| z | 2 |"));
  assert(text.endsWith("| top | b |\n| --- | :-: |\n"), `the row was deleted: ${JSON.stringify(text.slice(-40))}`);
  assertEqual(await page.locator(".cm-table-action-popup").count(), 0, "closed after its action");
});

test("undo after a smart quote gives the straight quote back", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const { page, id } = await openNote(ctx, "Quotes", "say");
  await page.locator(".cm-line").first().click();
  await page.keyboard.press("End");
  await page.keyboard.type(' "hi" -- (x');
  await waitForStored(page, id, (t) => t === "say \u201chi\u201d \u2014 (x)");
  await page.keyboard.press("End");
  await page.keyboard.type(' "');
  await waitForStored(page, id, (t) => t.endsWith("(x) \u201c"));
  await page.keyboard.press("Control+z");
  assertEqual(await waitForStored(page, id, (t) => t.endsWith('(x) "')), 'say \u201chi\u201d \u2014 (x) "', "after undo");
});

test("Today's journal has the typing aids and draws tables", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const page = await ctx.newPage();
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForFunction(() => document.querySelector('[data-testid="today"] .cm-content')?.innerText.includes("Morning"));
  const id = await page.evaluate(() => window.__qm_store.getNotes().then((ns) => ns.find((n) => n.dailyDate).id));
  await page.locator('[data-testid="today"] .cm-line').first().click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type('\n\nIt\'s "done" -- (ok)\n\n');
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData("text/plain", '| "a" | b -- c |\n| --- | --- |');
    const content = document.querySelector('[data-testid="today"] .cm-content');
    content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  const text = await waitForStored(page, id, (t) => t.includes("| --- | --- |"));
  assert(text.endsWith('It\u2019s \u201cdone\u201d \u2014 (ok)\n\n| "a" | b -- c |\n| --- | --- |'), `typing aids, pasted text as it was: ${JSON.stringify(text.slice(-80))}`);
  await page.waitForSelector('[data-testid="today"] .cm-table-header .cm-table-header-cell');
});
