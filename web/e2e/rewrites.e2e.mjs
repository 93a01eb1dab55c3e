// Two and three pages of one profile in Chromium editing one note (or Today's journal) in
// every ordering: the same line rewritten at once, 300 ms apart, after idling, or after the
// other page's save landed while the line was selected; lines appended on different lines;
// pages closed inside the save delay, or reloaded. After each: every sentence typed is in the
// store (the note or a conflicted copy), every open page shows the stored text, and a page
// whose text went to a copy says so and links to it while the others say a copy was made.
import { test, assert, waitForAsync } from "./harness.mjs";
import { freshContext } from "./note-page.mjs";

const BASE = "one\ntwo\nthree";

async function newPage(ctx, path) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(path);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("three"));
  return page;
}

/** Makes the note (or today's journal entry) holding BASE; resolves with its id and the page path showing it. */
async function makeNote(ctx, where) {
  const setup = await ctx.newPage();
  await setup.goto("/notes?devapi");
  await setup.waitForFunction(() => window.__qm_store !== undefined);
  const id = await setup.evaluate(
    ([kind, content]) => {
      const d = new Date();
      const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
      const input = kind === "today" ? { title: "Journal", content, dailyDate: key } : { title: "Plan", content };
      return window.__qm_store.createNote(input).then((n) => n.id);
    },
    [where, BASE],
  );
  await setup.close();
  return { id, path: where === "today" ? "/?devapi" : `/notes/${id}?devapi` };
}

/** Puts the caret on line `line` (1-based): the whole line selected, or at its end. */
async function placeOn(page, line, select) {
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+Home");
  for (let i = 1; i < line; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Home");
  await page.keyboard.press(select ? "Shift+End" : "End");
}

const shown = (page) => page.evaluate(() => document.querySelector(".cm-content")?.innerText ?? null);
const allNotes = (page) => page.evaluate(() => window.__qm_store.getNotes().then((ns) => ns.map((n) => ({ id: n.id, title: n.title, content: n.content }))));
const storedHas = (page, id, words) => waitForAsync(page, async ([noteId, ws]) => {
  const n = await window.__qm_store.getNote(noteId);
  return ws.every((w) => n.content.includes(w));
}, [id, words], { timeout: 20_000 });

/** The pages' sentences are all stored (note or copy); resolves with the note and its copies once every one is there. */
async function everySentenceStored(page, id, sentences) {
  let last;
  try {
    await waitForAsync(page, async ([noteId, ss]) => {
      const notes = await window.__qm_store.getNotes();
      const text = notes.filter((n) => n.id === noteId || n.title.includes("(conflicted copy")).map((n) => n.content).join("\n");
      return ss.every((s) => text.includes(s));
    }, [id, sentences], { timeout: 20_000 });
  } catch (error) {
    last = await allNotes(page);
    throw new Error(`not every sentence is stored: ${JSON.stringify(sentences)} in ${JSON.stringify(last)}`, { cause: error });
  }
  const notes = await allNotes(page);
  return { note: notes.find((n) => n.id === id), copies: notes.filter((n) => n.title.includes("(conflicted copy")) };
}

/** Waits until the page shows the note's stored text (it settles once every save and follow is done). */
async function showsStored(page, id) {
  try {
    await waitForAsync(page, async (noteId) => {
      const n = await window.__qm_store.getNote(noteId);
      return document.querySelector(".cm-content")?.innerText === n.content;
    }, id, { timeout: 20_000 });
  } catch (error) {
    const stored = (await allNotes(page)).find((n) => n.id === id)?.content;
    throw new Error(`the page shows ${JSON.stringify(await shown(page))}, the store holds ${JSON.stringify(stored)}`, { cause: error });
  }
}

/**
 * Each page (by index) types its sentence over line 2 (`rewrite`) or at the end of its own line
 * (`append`); `timing` orders them; `after` closes every page inside the save delay or reloads
 * the last one.
 */
async function run(newContext, { where, pages: count, kind, timing, after = "none" }) {
  const ctx = await freshContext(newContext, { width: 1100, height: 800 });
  const { id, path } = await makeNote(ctx, where);
  const pages = [];
  for (let i = 0; i < count; i++) pages.push(await newPage(ctx, path));
  const stamp = Date.now().toString(36);
  const sentences = pages.map((_, i) => `Sentence ${i} of ${stamp} from page ${"ABC"[i]}.`);
  const typed = pages.map((page, i) => async () => {
    await page.keyboard.type(kind === "append" ? ` ${sentences[i]}` : sentences[i]);
    await page.waitForFunction((s) => document.querySelector(".cm-content").innerText.includes(s), sentences[i]);
  });
  const place = (i) => placeOn(pages[i], kind === "append" ? i + 1 : 2, kind === "rewrite");

  if (timing === "afterSave") {
    // Each page selects first; the next types only after the one before it saved and the save was
    // announced: the stored version reaches it while its line is selected.
    for (let i = 0; i < count; i++) await place(i);
    for (let i = 0; i < count; i++) {
      await typed[i]();
      if (i + 1 < count) {
        await storedHas(pages[i], id, [sentences[i]]).catch(() => {});
        await pages[i].waitForTimeout(300);
      }
    }
  } else {
    for (let i = 0; i < count; i++) await place(i);
    if (timing === "idle") await pages[0].waitForTimeout(6000);
    const gap = timing === "300ms" ? 300 : 0;
    await Promise.all(typed.map(async (type, i) => {
      await pages[i].waitForTimeout(gap * i);
      await type();
    }));
  }

  let open = pages;
  if (after === "close") {
    await Promise.all(pages.map((p) => p.close({ runBeforeUnload: true })));
    open = [await newPage(ctx, path)];
  } else if (after === "reload") {
    const last = pages.at(-1);
    await last.reload();
    await last.waitForFunction(() => window.__qm_store !== undefined);
  }

  const { note, copies } = await everySentenceStored(open[0], id, sentences);
  for (const page of open) await showsStored(page, id);
  if (kind === "append") assert(copies.length === 0, `lines on different lines merge, no copy: ${JSON.stringify({ note, copies })}`);
  if (kind === "rewrite" && after === "none") {
    assert(copies.length === count - 1, `one copy for each page that lost the line: ${JSON.stringify({ note, copies })}`);
    for (const [i, page] of pages.entries()) {
      const notice = page.getByTestId("conflict-notice");
      await notice.waitFor({ timeout: 10_000 });
      const text = await notice.innerText();
      const lost = !note.content.includes(sentences[i]);
      assert(text.includes(lost ? "Your version is saved as" : "That version is saved as"), `page ${i} (${lost ? "lost" : "kept"}) says: ${text}`);
      if (lost) {
        const copy = copies.find((c) => c.content.includes(sentences[i]));
        assert(text.includes(copy.title), `page ${i} links to its copy ${copy.title}: ${text}`);
      }
    }
  }
  await ctx.close();
}

const cases = [
  { where: "note", pages: 2, kind: "rewrite", timing: "together" },
  { where: "note", pages: 2, kind: "rewrite", timing: "300ms" },
  { where: "note", pages: 2, kind: "rewrite", timing: "idle" },
  { where: "note", pages: 2, kind: "rewrite", timing: "afterSave" },
  { where: "note", pages: 3, kind: "rewrite", timing: "300ms" },
  { where: "note", pages: 3, kind: "rewrite", timing: "afterSave" },
  { where: "note", pages: 2, kind: "rewrite", timing: "together", after: "close" },
  { where: "note", pages: 2, kind: "rewrite", timing: "afterSave", after: "close" },
  { where: "note", pages: 2, kind: "rewrite", timing: "300ms", after: "reload" },
  { where: "note", pages: 3, kind: "append", timing: "together" },
  { where: "note", pages: 3, kind: "append", timing: "together", after: "close" },
  { where: "note", pages: 2, kind: "append", timing: "afterSave", after: "reload" },
  { where: "today", pages: 2, kind: "rewrite", timing: "together" },
  { where: "today", pages: 2, kind: "rewrite", timing: "afterSave" },
  { where: "today", pages: 3, kind: "rewrite", timing: "idle" },
  { where: "today", pages: 2, kind: "rewrite", timing: "300ms", after: "close" },
  { where: "today", pages: 2, kind: "append", timing: "300ms", after: "reload" },
];

// QM_REWRITE_CASE=<index> runs one case alone (to repeat it).
const only = process.env.QM_REWRITE_CASE;
for (const c of only === undefined ? cases : cases.filter((_, i) => String(i) === only)) {
  const what = `${c.pages} pages on ${c.where === "today" ? "Today's journal" : "a note"} ${c.kind === "rewrite" ? "rewrite one line" : "append on their own lines"} ${
    { together: "at once", "300ms": "300 ms apart", idle: "after idling 6 s", afterSave: "each after the other's save, the line selected before it" }[c.timing]
  }${c.after === "close" ? ", then all close inside the save delay" : c.after === "reload" ? ", then the last reloads" : ""}`;
  test(`${what}: every sentence is stored and every page shows the stored text`, ({ newContext }) => run(newContext, c));
}
