// Boxes and hit targets of the frame and the note page at a phone, a small
// and a wide window, in a light and a dark theme: every control that shows
// can be reached and is not covered, overlays cover everything beneath them.
import { test, assert, assertEqual, putRecords } from "./harness.mjs";

const WIDTHS = [390, 800, 1280];
const THEMES = ["light", "dark"];
const HEIGHT = 800;

async function openPage(newContext, { width, theme = "light" }, path) {
  const ctx = await newContext({ viewport: { width, height: HEIGHT } });
  await ctx.addInitScript((mode) => {
    localStorage.setItem("qm_has_onboarded", "true");
    localStorage.setItem("quillmoor_theme_prefs", JSON.stringify({ mode, lightTheme: "paper", darkTheme: "charcoal" }));
  }, theme);
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(path.includes("?") ? `${path}&devapi` : `${path}?devapi`);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  return page;
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

async function openNote(newContext, options, content = "Some words\n\n- item one\n- item two\n\nSee https://example.com here") {
  const page = await openPage(newContext, options, "/notes");
  const id = await inStore(page, (store, c) => store.createNote({ title: "Layout", content: c }).then((n) => n.id), content);
  await page.goto(`/notes/${id}?devapi`);
  await page.waitForSelector(".cm-content .cm-line");
  return page;
}

/**
 * The controls among `selector` whose centre, once scrolled into view, is
 * not the control itself (cut off, off-screen or covered): their labels.
 */
async function unreachable(page, selector) {
  const handles = await page.locator(selector).elementHandles();
  const missed = [];
  for (const handle of handles) {
    await handle.evaluate((el) => el.scrollIntoView({ block: "nearest", inline: "nearest" }));
    const result = await handle.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      const inView = r.width > 0 && x >= 0 && x < innerWidth && y >= 0 && y < innerHeight;
      const hit = inView ? document.elementFromPoint(x, y) : null;
      return { ok: hit !== null && el.contains(hit), label: el.getAttribute("aria-label") ?? el.getAttribute("title") ?? el.textContent.trim() };
    });
    if (!result.ok) missed.push(result.label);
  }
  return missed;
}

/** The controls among `selector` that the floating timer's button lies over, even in part: their labels. */
const underTimer = (page, selector) =>
  page.evaluate((sel) => {
    const pill = document.querySelector(".floating-timer button").getBoundingClientRect();
    return [...document.querySelectorAll(sel)]
      .filter((el) => {
        const r = el.getBoundingClientRect();
        return r.right > pill.left && r.left < pill.right && r.bottom > pill.top && r.top < pill.bottom;
      })
      .map((el) => el.getAttribute("aria-label") ?? el.textContent.trim());
  }, selector);

// A short window of each kind: what a page ends with must scroll into view and clear of the floating timer.
for (const [width, height] of [
  [390, 800],
  [800, 600],
  [1280, 640],
]) {
  test(`in a ${width} × ${height} window the ends of Export, Trash, a tag page and the calendar's hours can be reached past the timer`, async ({ newContext }) => {
    const ctx = await newContext({ viewport: { width, height }, hasTouch: width < 768 });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const page = await ctx.newPage();
    await page.goto("/today?devapi");
    await page.waitForFunction(() => window.__qm_store !== undefined);
    await inStore(page, async (store) => {
      const work = await store.createTag("work", "#40c057");
      for (let i = 0; i < 30; i++) {
        const note = await store.createNote({ title: `Note ${i}`, content: "text", tagIds: [work.id] });
        if (i % 3 === 0) await store.updateNote(note.id, { archived: true });
      }
      for (let i = 0; i < 20; i++) await store.createTask({ title: `Task ${i}`, tagIds: [work.id] });
      // Events in the day's last hour, today and on this week's Sunday (the week's last column).
      const now = new Date();
      for (const days of [0, (7 - now.getDay()) % 7]) {
        const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, 23, 0);
        await store.createEvent({ title: `Late ${days}`, startTime: start, endTime: new Date(start.getTime() + 3_600_000) });
      }
    });

    // Turned down to as a person does, with the wheel: a script can scroll what the user cannot.
    await page.goto("/export");
    const button = page.getByTestId("export-button");
    await button.waitFor();
    await page.mouse.move(width / 2, 120);
    for (let i = 0; i < 8; i++) await page.mouse.wheel(0, 400);
    await page.waitForFunction(() => {
      const el = document.querySelector('[data-testid="export-button"]');
      const r = el.getBoundingClientRect();
      return el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
    });

    await page.goto("/trash");
    await page.getByTestId("trash-row").nth(9).waitFor();
    await scrolledOnceToEnd(page, "trash-list");
    const lastRow = '[data-testid="trash-row"]:last-child button';
    assertEqual([...(await unreachable(page, lastRow)), ...(await underTimer(page, lastRow))], [], "the last trashed note's buttons");

    await page.goto("/tags/work");
    await page.getByRole("button", { name: "New task with #work" }).waitFor();
    await scrolledOnceToEnd(page, "tag-items");
    const newButtons = '[data-testid="tag-items"] button:text-matches("^New (note|task) with #work$")';
    assertEqual(await unreachable(page, newButtons), [], "the tag page's last buttons");
    assertEqual(await underTimer(page, '[data-testid="tag-items"] button'), [], "the tag page's buttons under the timer");

    // The calendar's hour grid ends with the day's last hour.
    const [grid, blocks] = width < 768 ? ["compact-timeline", '[data-testid="timeline-block"], [data-testid="timeline-slot"]'] : ["week-view", '[data-testid="week-block"]'];
    await page.goto(width < 768 ? "/calendar?view=day" : "/calendar?view=week");
    await page.locator(blocks).first().waitFor();
    await scrolledOnceToEnd(page, grid);
    assertEqual(await underTimer(page, blocks), [], "the hour grid's last hour under the timer");
  });
}

const EDITOR_CONTROLS = '.format-bar-btn:not(.format-bar-disabled), [data-testid="note-page"] header button, [data-testid="note-page"] footer button';

for (const width of WIDTHS) {
  test(`at ${width} px every note page control can be reached, the open timer card included`, async ({ newContext }) => {
    const page = await openNote(newContext, { width });
    const bar = await page.locator(".format-bar").boundingBox();
    assert(bar.x >= 0 && bar.x + bar.width <= width, `format bar spans ${bar.x}..${bar.x + bar.width} in a ${width} px window`);
    assertEqual(await unreachable(page, EDITOR_CONTROLS), [], "controls out of reach without the timer");
    await page.getByTitle("Open timer").click();
    await page.waitForSelector(".floating-timer [data-testid='timer-card'], .floating-timer button[title='Close timer'], .floating-timer button >> nth=1");
    assertEqual(await unreachable(page, EDITOR_CONTROLS), [], "controls covered by the timer card");
  });
}

test("typewriter mode keeps the caret line in the middle of the editor", async ({ newContext }) => {
  const long = Array.from({ length: 120 }, (_, i) => `Line ${i + 1} of a long note`).join("\n");
  const page = await openNote(newContext, { width: 1280 }, long);
  await page.getByRole("button", { name: "Typewriter mode" }).click();
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" and more");
  await page.waitForFunction(() => {
    const scroller = document.querySelector(".cm-scroller").getBoundingClientRect();
    const caret = getSelection().rangeCount ? getSelection().getRangeAt(0).getBoundingClientRect() : null;
    if (!caret || caret.height === 0) return false;
    return Math.abs((caret.top + caret.bottom) / 2 - (scroller.top + scroller.bottom) / 2) < 20;
  }, null, { timeout: 10_000 }).catch(async () => {
    const where = await page.evaluate(() => {
      const s = document.querySelector(".cm-scroller");
      const c = getSelection().rangeCount ? getSelection().getRangeAt(0).getBoundingClientRect() : null;
      return { padding: getComputedStyle(s).paddingBottom, scroller: s.getBoundingClientRect().toJSON(), caret: c?.toJSON() };
    });
    throw new Error(`caret line not centred: ${JSON.stringify(where)}`);
  });
});

for (const theme of THEMES) {
  test(`the New from Template dialog (${theme}) covers the format bar, the timer and the sidebar`, async ({ newContext }) => {
    for (const width of WIDTHS) {
      const page = await openNote(newContext, { width, theme });
      const bold = page.locator('.format-bar-btn[data-action="bold"]');
      await bold.scrollIntoViewIfNeeded();
      const boldBox = await bold.boundingBox();
      const timerBox = await page.getByTitle("Open timer").boundingBox();
      if (width < 768) await page.getByTestId("mobile-nav").getByRole("button", { name: "More" }).click();
      await page.locator('[data-testid="sidebar"] nav button', { hasText: "New" }).click();
      const backdrop = page.getByTestId("template-modal-backdrop");
      await backdrop.waitFor();
      const hits = await page.evaluate((points) => points.map(([x, y]) => {
        const el = document.elementFromPoint(x, y);
        return el?.closest("[data-testid='template-modal-backdrop']") ? "dialog" : (el?.getAttribute("aria-label") ?? el?.tagName);
      }), [[boldBox.x + boldBox.width / 2, boldBox.y + boldBox.height / 2], [timerBox.x + timerBox.width / 2, timerBox.y + timerBox.height / 2], [5, 5]]);
      assertEqual(hits, ["dialog", "dialog", "dialog"], `what the pointer reaches beneath the dialog at ${width} px`);
      await page.context().close();
    }
  });
}

test("with many tags the sidebar keeps its row height and scrolls", async ({ newContext }) => {
  const page = await openPage(newContext, { width: 1280 }, "/today");
  const rowHeights = () => page.locator('[data-testid="sidebar"] nav a').evaluateAll((links) => links.slice(0, 4).map((a) => Math.round(a.getBoundingClientRect().height)));
  await page.waitForSelector('[data-testid="sidebar"] nav a');
  const before = await rowHeights();
  await inStore(page, async (store) => {
    for (let i = 0; i < 30; i++) await store.createTag(`tag-${String(i).padStart(2, "0")}`, null);
  });
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("qm:tags-changed")));
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="sidebar-tags"] a, [data-testid="sidebar-tags"] button').length > 30);
  assertEqual(await rowHeights(), before, "navigation row heights with 31 tags");
  const last = page.locator('[data-testid="sidebar-tags"] >> text=tag-29');
  assertEqual(await unreachable(page, '[data-testid="sidebar-tags"] >> text=tag-29'), [], "last tag out of reach");
  await last.click();
});

test("at 800×600 with the backup reminder, the sidebar scrolls its last tag clear of the fixed block", async ({ newContext }) => {
  const ctx = await newContext({ viewport: { width: 800, height: 600 } });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  await page.goto("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await inStore(page, async (store) => {
    await store.createNote({ title: "Unsaved anywhere else", content: "so the reminder shows" });
    for (let i = 0; i < 24; i++) await store.createTag(`garden/bed-${String(i).padStart(2, "0")}`, null);
  });
  await page.reload();
  await page.getByText("Back up your notes").waitFor();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="sidebar-tag"]').length === 25);
  // By the wheel, as a person scrolls it.
  const nav = page.locator('[data-testid="sidebar"] nav');
  const box = await nav.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, 5000);
  await page.waitForFunction(() => {
    const n = document.querySelector('[data-testid="sidebar"] nav');
    return n.scrollTop + n.clientHeight >= n.scrollHeight - 1;
  });
  const placed = await page.evaluate(() => {
    const tag = [...document.querySelectorAll('[data-testid="sidebar-tag"]')].at(-1);
    const last = tag.getBoundingClientRect();
    const block = document.querySelector('[data-testid="sidebar"] nav').nextElementSibling.getBoundingClientRect();
    const hit = document.elementFromPoint(last.left + last.width / 2, last.top + last.height / 2);
    return { lastBottom: last.bottom, blockTop: block.top, shown: hit !== null && tag.contains(hit), tags: document.querySelectorAll('[data-testid="sidebar-tag"]').length };
  });
  assert(placed.lastBottom <= placed.blockTop && placed.shown && placed.tags === 25, `last tag whole above Trash and Settings: ${JSON.stringify(placed)}`);
});

test("in a narrow window Toggle folders & tags opens the panel over the list", async ({ newContext }) => {
  const page = await openPage(newContext, { width: 390 }, "/notes");
  await page.getByTitle("Toggle folders & tags").click();
  const panel = page.getByTestId("organize-panel");
  await panel.waitFor();
  const box = await panel.boundingBox();
  assert(box.x >= 0 && box.x + box.width <= 390 && box.height > 200, `panel box ${JSON.stringify(box)}`);
  assertEqual(await unreachable(page, '[data-testid="organize-panel"] h2'), [], "panel headings covered");
  // A click beside it closes it again.
  await page.mouse.click(380, 400);
  await panel.waitFor({ state: "detached" });
});

for (const theme of THEMES) {
  test(`the note page (${theme}) draws addresses and list markers in the accent colour and lines its title up with the text`, async ({ newContext }) => {
    for (const width of WIDTHS) {
      const page = await openNote(newContext, { width, theme });
      // The highlighting comes with the parse, which a loaded machine may finish after the first lines show.
      const handle = await page.waitForFunction(() => {
        const probe = document.createElement("span");
        probe.style.color = "var(--qm-accent-primary)";
        document.body.append(probe);
        const accent = getComputedStyle(probe).color;
        probe.remove();
        // The innermost span of each: the one whose colour shows.
        const spans = [...document.querySelectorAll(".cm-line span")].filter((s) => s.children.length === 0);
        const link = spans.find((s) => s.textContent === "https://example.com");
        const marker = spans.find((s) => s.textContent === "-");
        return link && marker ? { accent, link: getComputedStyle(link).color, marker: getComputedStyle(marker).color } : null;
      });
      const found = await handle.jsonValue();
      assertEqual([found.link, found.marker], [found.accent, found.accent], `address and list marker colours at ${width} px`);
      const starts = await page.evaluate(() => {
        const title = document.querySelector('[aria-label="Note title"]');
        const pad = parseFloat(getComputedStyle(title).paddingLeft);
        const range = document.createRange();
        const line = document.querySelector(".cm-line");
        range.selectNodeContents(line);
        return [Math.round(title.getBoundingClientRect().left + pad), Math.round(range.getClientRects()[0].left)];
      });
      assert(Math.abs(starts[0] - starts[1]) <= 1, `title starts at ${starts[0]}, text at ${starts[1]} (${width} px)`);
      await page.context().close();
    }
  });
}

for (const width of WIDTHS) {
  test(`Today's header starts with the journal text at ${width} px`, async ({ newContext }) => {
    const page = await openPage(newContext, { width }, "/today");
    await page.waitForSelector('[data-testid="today"] .cm-line');
    const starts = await page.evaluate(() => {
      const heading = document.querySelector('[data-testid="today"] h1');
      const range = document.createRange();
      range.selectNodeContents(heading);
      const line = document.querySelector('[data-testid="today"] .cm-content').getBoundingClientRect();
      const pad = parseFloat(getComputedStyle(document.querySelector('[data-testid="today"] .cm-line')).paddingLeft);
      return [Math.round(heading.closest("header, div").getBoundingClientRect().left), Math.round(line.left + parseFloat(getComputedStyle(document.querySelector('[data-testid="today"] .cm-content')).paddingLeft) + pad)];
    });
    assert(Math.abs(starts[0] - starts[1]) <= 1, `header starts at ${starts[0]}, text at ${starts[1]}`);
    // Beside the sidebar the long date may not fit: the weekday gives way, the date keeps its year.
    const year = String(new Date().getFullYear());
    const clipped = await page.evaluate((y) => {
      const heading = document.querySelector('[data-testid="today-date"]');
      const holder = [...heading.querySelectorAll("span")].find((s) => s.textContent.includes(y)) ?? heading;
      const box = holder.getBoundingClientRect();
      return { cut: holder.scrollWidth > holder.clientWidth + 1 || box.right > heading.getBoundingClientRect().right + 1, text: heading.textContent };
    }, year);
    assert(!clipped.cut, `the date with its year is cut at ${width} px: ${clipped.text}`);
  });
}

test("Save as template shows its green confirmation", async ({ newContext }) => {
  for (const theme of THEMES) {
    const page = await openNote(newContext, { width: 1280, theme });
    const button = page.getByRole("button", { name: "Save as template" });
    await button.click();
    await page.getByPlaceholder("Template name").fill("From layout");
    await page.getByPlaceholder("Template name").press("Enter");
    await page.waitForFunction(() => {
      const [r, g, b] = getComputedStyle(document.querySelector('button[aria-label="Save as template"]')).color.match(/\d+/g).map(Number);
      return g > r + 40 && g > b + 40;
    }, null, { timeout: 5_000 }).catch(async () => {
      throw new Error(`button colour after saving (${theme}): ${await button.evaluate((b) => getComputedStyle(b).color)}`);
    });
    await page.context().close();
  }
});

test("a new blank note puts the caret in its title with Untitled selected, once: Back to it later leaves the title alone", async ({ newContext }) => {
  const page = await openPage(newContext, { width: 1280 }, "/notes");
  await page.getByRole("button", { name: "+ New Note" }).click();
  await page.getByTestId("template-modal-backdrop").waitFor();
  await page.getByRole("button", { name: /Blank/ }).first().click();
  await page.waitForURL(/\/notes\/[^/?]+/);
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Note title");
  const selection = await page.evaluate(() => {
    const t = document.activeElement;
    return [t.value, t.selectionStart, t.selectionEnd];
  });
  assertEqual(selection, ["Untitled", 0, 8], "title value and selection");
  await page.keyboard.type("Fresh");
  assertEqual(await page.locator('[aria-label="Note title"]').inputValue(), "Fresh", "title after typing");

  // Back to the named note later (from a wiki link's note, say): its title is not taken again,
  // so keys pressed then cannot overwrite it.
  await page.keyboard.press("Enter");
  await page.keyboard.type("Body text");
  const noteUrl = page.url();
  await page.getByRole("link", { name: "Calendar" }).first().click();
  await page.waitForURL(/\/calendar/);
  await page.goBack();
  await page.waitForURL(noteUrl);
  await page.locator(".cm-content", { hasText: "Body text" }).waitFor();
  // The title would be taken once the note has loaded, which the drawn text shows.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100))));
  const after = await page.evaluate(() => {
    const t = document.querySelector('[aria-label="Note title"]');
    return { focused: document.activeElement === t, selected: t.selectionEnd - t.selectionStart };
  });
  assertEqual(after.focused && after.selected > 0, false, `title taken again after Back (${JSON.stringify(after)})`);
  await page.keyboard.type("x");
  assertEqual(await page.locator('[aria-label="Note title"]').inputValue(), "Fresh", "title after Back and a key");
});

/** Each tab's box, and its count's, relative to the window. */
const tabBoxes = () =>
  [...document.querySelectorAll('[role="tablist"] [data-tab]')].map((tab) => {
    const r = tab.getBoundingClientRect();
    const count = tab.querySelector('[data-testid="tab-count"]')?.getBoundingClientRect();
    return { tab: tab.dataset.tab, left: r.left, right: r.right, countRight: count?.right ?? null };
  });

for (const width of WIDTHS) {
  test(`at ${width} px the task tabs hold long counts inside the bar, stay put as the counts come, and the last row scrolls clear of the timer`, async ({ newContext }) => {
    const page = await openPage(newContext, { width }, "/tasks");
    const at = new Date();
    const task = (i, done) => ({
      id: `lay-${String(i).padStart(5, "0")}`, title: `Errand ${i} with a longer title`, description: "", completed: done, completedAt: done ? at : null,
      priority: (i % 3) + 2, dueDate: null, recurrence: null, tagIds: [], parentId: null, sortOrder: i, createdAt: at, updatedAt: at,
    });
    // 30 flagged inbox tasks and 12,345 completed ones: the longest count stands on the last tab.
    await putRecords(page, "tasks", Array.from({ length: 12_375 }, (_, i) => task(i, i >= 30)));
    // Where the tabs stand on the first frame that shows rows but no counts yet.
    await page.context().addInitScript((source) => {
      const boxes = new Function(`return (${source})()`);
      const sample = () => {
        if (document.querySelector('[data-testid="tab-count"]')) return;
        if (document.querySelector('[data-testid="task-row"]') && !window.__qmTabsBefore) window.__qmTabsBefore = boxes();
        requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
    }, tabBoxes.toString());
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="tab-count"]').length === 2);
    const before = await page.evaluate(() => window.__qmTabsBefore ?? null);
    assert(before !== null, "no frame showed the rows before the counts");
    const after = await page.evaluate(tabBoxes);
    assertEqual(after.map(({ tab, left, right }) => ({ tab, left, right })), before.map(({ tab, left, right }) => ({ tab, left, right })), "tab boxes once the counts came");
    const bar = await page.evaluate(() => {
      const nav = document.querySelector('[role="tablist"]');
      return { right: nav.getBoundingClientRect().right, scrolls: nav.scrollWidth > nav.clientWidth };
    });
    assert(!bar.scrolls && after.at(-1).right <= bar.right, `tab bar ${JSON.stringify(bar)}, tabs ${JSON.stringify(after)}`);
    for (const box of after) {
      assert(box.countRight === null || box.countRight <= box.right + 0.5, `count of ${box.tab} passes its tab: ${JSON.stringify(box)}`);
    }
    assertEqual(await page.locator('[data-tab="completed"] [data-testid="tab-count"]').textContent(), "12345", "completed count");

    await page.getByTestId("task-list").evaluate((el) => (el.scrollTop = el.scrollHeight));
    const last = '[data-task-id="lay-00029"]';
    await page.locator(last).waitFor();
    await page.waitForFunction((sel) => {
      const list = document.querySelector('[data-testid="task-list"]');
      return list.scrollTop + list.clientHeight >= list.scrollHeight - 1 && document.querySelector(sel);
    }, last);
    assertEqual(await unreachable(page, `${last} button, ${last} [data-testid="task-flag"]`), [], "last row's controls under the timer");
  });
}

/**
 * Drags the list to its end once, as a person does with the scroll bar, and waits until the rows
 * drawn there are measured and its height holds still: it must still be at its end then.
 */
async function scrolledOnceToEnd(page, testId) {
  const heightHeld = () =>
    page.waitForFunction(
      (id) => {
        const list = document.querySelector(`[data-testid="${id}"]`);
        const still = window.__qmListHeight === list.scrollHeight;
        window.__qmListHeight = list.scrollHeight;
        return still;
      },
      testId,
      { polling: 200 },
    );
  // The whole list first: its first screen holds only the newest rows.
  await heightHeld();
  await page.getByTestId(testId).evaluate((list) => (list.scrollTop = list.scrollHeight));
  await heightHeld();
  const at = await page.getByTestId(testId).evaluate((list) => ({ top: list.scrollTop, height: list.clientHeight, content: list.scrollHeight }));
  assert(at.top + at.height >= at.content - 1, `the list stopped short of its end: ${JSON.stringify(at)}`);
}

for (const width of WIDTHS) {
  test(`at ${width} px the last note of the list scrolls clear of the timer, its text readable`, async ({ newContext }) => {
    const page = await openPage(newContext, { width }, "/notes");
    await inStore(page, async (store) => {
      for (let i = 0; i < 30; i++) await store.createNote({ title: `Note ${i}`, content: `Some words of note ${i}, long enough to reach the right edge of a row.` });
    });
    await page.reload();
    await page.waitForSelector('[data-testid="note-row"]');
    await scrolledOnceToEnd(page, "note-list");
    // The oldest note comes last.
    const last = page.locator('[data-testid="note-row"]', { hasText: "Note 0" });
    await last.waitFor();
    const [row, timer] = [await last.boundingBox(), await page.getByTitle("Open timer").boundingBox()];
    const overlaps = row.x < timer.x + timer.width && timer.x < row.x + row.width && row.y < timer.y + timer.height && timer.y < row.y + row.height;
    assert(!overlaps, `last row ${JSON.stringify(row)} lies under the timer ${JSON.stringify(timer)}`);
  });
}

for (const width of WIDTHS) {
  test(`at ${width} px the tag page's last task scrolls clear of the timer, its due date readable`, async ({ newContext }) => {
    const page = await openPage(newContext, { width }, "/notes");
    await inStore(page, async (store) => {
      const tag = await store.createTag("errands");
      for (let i = 0; i < 30; i++) await store.createTask({ title: `Errand ${i}`, dueDate: new Date(2026, 5, 1 + i), tagIds: [tag.id] });
    });
    await page.goto(page.url().replace(/\/notes.*$/, "/tags/errands"));
    await page.waitForSelector('[data-testid="tag-task"]');
    await scrolledOnceToEnd(page, "tag-items");
    const rows = page.getByTestId("tag-task");
    const last = rows.nth((await rows.count()) - 1);
    const [due, timer] = [await last.getByTestId("tag-task-due").boundingBox(), await page.getByTitle("Open timer").boundingBox()];
    const overlaps = due.x < timer.x + timer.width && timer.x < due.x + due.width && due.y < timer.y + timer.height && timer.y < due.y + due.height;
    assert(!overlaps, `last due date ${JSON.stringify(due)} lies under the timer ${JSON.stringify(timer)}`);
  });
}
