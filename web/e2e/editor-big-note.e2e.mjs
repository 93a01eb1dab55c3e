// A note of several megabytes opens from the Notes list, answers typing at
// once, and what is typed at its end reaches the store.
import { test, assert } from "./harness.mjs";
import { freshContext, inStore, waitForStored } from "./note-page.mjs";

/** About `bytes` of Markdown: headings, marks, links, tasks, tables and code, as an imported book holds them. */
function bigMarkdown(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const block =
      `## Chapter ${i}\n\nA paragraph with **bold**, *italic*, \`code\`, ==marked== text, a [link](https://example.com/${i}) and [[Note ${i % 40}]].\n` +
      `- [ ] open task ${i}\n- [x] done task ${i}\n> quoted ${i}\n\n| a | b |\n| --- | --- |\n| ${i} | x |\n\n` +
      (i % 7 === 0 ? "```js\nconst x = 1;\n```\n" : "") +
      "---\n\n";
    parts.push(block);
    size += block.length;
  }
  return parts.join("");
}

test("a 5 MB note opens from the list and text typed at its end is stored", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/notes?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  const content = bigMarkdown(5 * 1024 * 1024);
  const { id, created } = await inStore(
    page,
    (store, text) => store.createNote({ title: "Imported book", content: text }).then((n) => ({ id: n.id, created: n.updatedAt.getTime() })),
    content,
  );
  await page.reload();
  const began = Date.now();
  await page.getByText("Imported book", { exact: true }).first().click();
  await page.waitForURL(`**/notes/${id}**`);
  await page.waitForFunction(() => document.querySelector(".cm-content")?.textContent.includes("Chapter 0"));
  console.log(`    editor shown after ${Date.now() - began} ms`);
  // Opening is not an edit: past the auto-save delay, nothing has been written.
  await page.waitForTimeout(1500);
  const before = await inStore(page, (store, noteId) => store.getNote(noteId).then((n) => n.updatedAt.getTime()), id);
  assert(before === created, "opening the note wrote nothing");
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" typed at the end");
  console.log(`    typed after ${Date.now() - began} ms`);
  const stored = await waitForStored(page, id, (t) => t.endsWith(" typed at the end"), 120_000);
  console.log(`    stored after ${Date.now() - began} ms`);
  assert(stored.length === content.length + " typed at the end".length, "the stored note is the opened text plus what was typed");
  assert(stored.startsWith(content.slice(0, 1000)), "the start of the note is unchanged");
  const after = await inStore(page, (store, noteId) => store.getNote(noteId).then((n) => n.updatedAt.getTime()), id);
  assert(after > before, "the typed text was a save of its own");
});
