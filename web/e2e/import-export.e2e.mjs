// Import and export in Chromium against the built page: a vault folder with its folders, the
// options, a storage failure, paced downloads, file names, every note exportable, the archive,
// and an export imported again.
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { strFromU8, unzipSync } from "fflate";
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

/** A page on `address` (with the store's console interface) and onboarding done. */
async function openPage(newContext, address) {
  const ctx = await newContext({ viewport: { width: 1200, height: 800 }, acceptDownloads: true });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(address, { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => window.__qm_store !== undefined);
  return page;
}

/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

function writeTree(root, files) {
  for (const [rel, text] of Object.entries(files)) {
    const file = path.join(root, rel);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, text);
  }
}

function makeVault() {
  const root = mkdtempSync(path.join(tmpdir(), "qm-vault-"));
  const vault = path.join(root, "Vault");
  writeTree(vault, {
    "a.md": "# a\nSee [[b]] #alpha",
    "Projects/b.md": "# b\n==key== #beta",
    "Projects/2024/c.md": "# c",
  });
  return vault;
}

/** Chooses a source card and picks `files` (paths, or one folder) through the page's own picker. */
async function pick(page, sourceId, files) {
  await page.click(`[data-testid="import-source-${sourceId}"]`);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click('[data-testid="import-pick"]')]);
  await chooser.setFiles(files);
}

const importedText = (page) => page.locator('[data-testid="import-result"]').innerText();

/** Folder path of every note, by title. */
const placesByTitle = (page) =>
  inStore(page, async (store) => {
    const folders = new Map((await store.getFolders()).map((f) => [f.id, f]));
    const out = {};
    for (const n of await store.getNotes()) {
      let p = "";
      for (let id = n.folderId; id; id = folders.get(id).parentId) p = `/${folders.get(id).name}${p}`;
      out[n.title] = p;
    }
    return Object.fromEntries(Object.entries(out).sort());
  });

test("a vault folder comes in with its folders, twice as two trees", async ({ newContext }) => {
  const page = await openPage(newContext, "/import?devapi");
  const vault = makeVault();
  await pick(page, "obsidian", vault);
  await page.waitForSelector('[data-testid="import-result"]');
  assert((await importedText(page)).includes("✓ 3 notes imported"), await importedText(page));
  assertEqual(await placesByTitle(page), { a: "", b: "/Projects", c: "/Projects/2024" }, "note places");

  await page.click("text=Import More");
  await pick(page, "obsidian", vault);
  await page.waitForSelector('[data-testid="import-result"]');
  const names = await inStore(page, async (store) => (await store.getFolders()).map((f) => f.name).sort());
  assertEqual(names, ["2024", "2024", "Projects", "Projects"], "folders after two imports");
  const linked = await inStore(page, async (store) => {
    const a = (await store.getNotes()).find((n) => n.title === "a");
    return (await store.getLinks("note", a.id)).map((l) => l.label);
  });
  assertEqual(linked, ["b"], "link records of an imported note");
});

test("with tag extraction off no tag is made; a storage failure says what was created", async ({ newContext }) => {
  const page = await openPage(newContext, "/import?devapi");
  const tagsBefore = await inStore(page, async (store) => (await store.getTags()).length);
  await page.click('[data-testid="import-source-obsidian"]');
  await page.getByText("Extract #tags from content").click();
  await pick(page, "obsidian", makeVault());
  await page.waitForSelector('[data-testid="import-result"]');
  assertEqual(await inStore(page, async (store) => (await store.getTags()).length), tagsBefore, "tag count");

  await page.click("text=Import More");
  await page.evaluate(() => {
    window.__qm_store.createFolder = () => Promise.reject(new Error("disk full"));
  });
  await pick(page, "obsidian", makeVault());
  const panel = page.locator('[data-testid="import-failed"]');
  await panel.waitFor();
  const text = await panel.innerText();
  assert(text.includes("disk full") && text.includes("0 folders, 0 notes") && text.includes("Not imported: 3 notes"), text);
  assert((await page.locator('[data-testid="import-pick"]').innerText()) === "Select Folder", "the source stays chosen");
});

/** Collects `count` downloads started by `action`, with the export button's texts meanwhile. */
async function downloadsOf(page, count, action) {
  const files = [];
  const done = new Promise((resolve) => {
    page.on("download", async (d) => {
      files.push({ name: d.suggestedFilename(), text: readFileSync(await d.path(), "utf8"), path: await d.path() });
      if (files.length === count) resolve();
    });
  });
  await page.evaluate(() => {
    window.__buttonTexts = [];
    const button = document.querySelector('[data-testid="export-button"]');
    new MutationObserver(() => window.__buttonTexts.push(button.textContent)).observe(button, { childList: true, subtree: true, characterData: true });
  });
  await action();
  await done;
  return files;
}

test("three notes give three paced downloads named from their titles", async ({ newContext }) => {
  const page = await openPage(newContext, "/export?devapi");
  await inStore(page, async (store) => {
    for (const title of ["Plans: Q3/Q4?", "Second", "Third"]) await store.createNote({ title, content: `Body of ${title}` });
  });
  await page.reload();
  await page.waitForFunction(() => document.querySelector('[data-testid="export-count"]')?.textContent.includes("3 of 3"));
  const files = await downloadsOf(page, 3, () => page.click('[data-testid="export-button"]'));
  assertEqual(files.map((f) => f.name).sort(), ["Plans- Q3-Q4-.md", "Second.md", "Third.md"], "file names");
  const texts = await page.evaluate(() => window.__buttonTexts.filter((t) => t.includes("/3")));
  for (const step of ["(1/3)", "(2/3)", "(3/3)"]) assert(texts.some((t) => t.includes(step)), `button showed ${step}: ${texts}`);
  await page.waitForFunction(() => document.querySelector('[data-testid="export-button"]').textContent === "Export 3 notes");
});

test("every one of 1,200 notes can be exported", async ({ newContext }) => {
  const page = await openPage(newContext, "/export?devapi");
  await inStore(page, async (store) => {
    for (let i = 0; i < 1200; i++) await store.createNote({ title: `Note ${i}`, content: "x" });
  });
  await page.reload();
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.waitForFunction(() => document.querySelector('[data-testid="export-count"]')?.textContent === "Notes (1200 of 1200 selected)");
  await page.getByText("Showing 200 of 1200").waitFor();
  assertEqual((await page.locator('[data-testid="export-button"]').innerText()).trim(), "Export 1200 notes", "button");
});

test("the full backup is one archive of the notes and the JSON backup", async ({ newContext }) => {
  const page = await openPage(newContext, "/export?devapi");
  await inStore(page, async (store) => {
    await store.createNote({ title: "Plan", content: "one" });
    await store.createNote({ title: "Plan", content: "two" });
  });
  await page.reload();
  await page.waitForFunction(() => document.querySelector('[data-testid="export-count"]')?.textContent.includes("2 of 2"));
  await page.click('[data-testid="export-format-zip"]');
  const [file] = await downloadsOf(page, 1, () => page.click('[data-testid="export-button"]'));
  assert(/^quillmoor-notes-\d{4}-\d{2}-\d{2}\.zip$/.test(file.name), file.name);
  const entries = unzipSync(readFileSync(file.path));
  const names = Object.keys(entries).sort();
  assertEqual(names.filter((n) => n.startsWith("notes/")), ["notes/Plan (2).md", "notes/Plan.md"], "note files");
  const backupName = names.find((n) => n.startsWith("quillmoor-backup-"));
  const backup = JSON.parse(strFromU8(entries[backupName]));
  assertEqual(backup.stores.notes.map((n) => n.content).sort(), ["one", "two"], "backup notes");
});

test("an exported note imported again keeps its title, text and tags", async ({ newContext }) => {
  const page = await openPage(newContext, "/export?devapi");
  await inStore(page, async (store) => {
    await store.createNote({ title: "Round trip", content: "Hello #travel\n\nSecond line" });
  });
  await page.reload();
  await page.waitForFunction(() => document.querySelector('[data-testid="export-count"]')?.textContent.includes("1 of 1"));
  const [file] = await downloadsOf(page, 1, () => page.click('[data-testid="export-button"]'));
  const folder = mkdtempSync(path.join(tmpdir(), "qm-export-"));
  const saved = path.join(folder, file.name);
  writeFileSync(saved, file.text);

  await page.goto("/import?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await pick(page, "markdown", [saved]);
  await page.waitForSelector('[data-testid="import-result"]');
  const copies = await waitForAsync(page, async () => {
    const notes = (await window.__qm_store.getNotes()).filter((n) => n.title === "Round trip");
    if (notes.length < 2) return null;
    const tags = await window.__qm_store.getTags();
    return notes.map((n) => ({ content: n.content, tags: n.tagIds.map((id) => tags.find((t) => t.id === id)?.name) }));
  });
  const imported = copies.find((c) => c.tags.length > 0);
  assertEqual(imported, { content: "\nHello #travel\n\nSecond line", tags: ["travel"] }, "imported copy");
});
