// Opening a note's page in a fresh profile, and reading what the store holds:
// shared by the browser tests of the note editor.
/** A fresh profile past onboarding, with a window of the given size. */
export async function freshContext(newContext, viewport = { width: 1200, height: 800 }) {
  const ctx = await newContext({ viewport });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  return ctx;
}

/** Runs `fn(store, arg)` in the page against the live store. */
export const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

/** Creates a note through the store and opens its page; resolves with the page and the note id. */
export async function openNote(ctx, title, content) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  const id = await inStore(page, (store, a) => store.createNote({ title: a.title, content: a.content }).then((n) => n.id), { title, content });
  await page.goto(`/notes/${id}?devapi`);
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForSelector(".cm-content");
  if (content) await page.waitForFunction(() => document.querySelector(".cm-content").innerText.length > 0);
  return { page, id };
}

/** The note's text as stored. */
export const storedContent = (page, id) => page.evaluate((noteId) => window.__qm_store.getNote(noteId).then((n) => n.content), id);

/** Waits until the stored text satisfies `check(text)`; resolves with it. */
export async function waitForStored(page, id, check, timeout = 10_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const text = await storedContent(page, id);
    if (check(text)) return text;
    if (Date.now() > deadline) throw new Error(`stored text never matched ${check}: ${JSON.stringify(text.slice(0, 300))}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
