// Import and export in Chromium against the built page: a vault folder with its folders and
// pictures, the options, a storage failure, hostile HTML, several files as one archive, every
// note exportable, the full backup, and an export imported again, twice round.
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { strFromU8, unzipSync } from "fflate";
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";
import { CJK_NAME, CJK_TITLE, corpusNotes, writeVaultCorpus } from "./fixtures/vault-corpus.mjs";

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

const PNG_1PX = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=", "base64");

function makeVault({ pictures = false } = {}) {
  const root = mkdtempSync(path.join(tmpdir(), "qm-vault-"));
  const vault = path.join(root, "Vault");
  writeTree(vault, {
    "a.md": `# a\nSee [[b]] #alpha${pictures ? "\n![[pic.png]]\n![[gone.png]]" : ""}`,
    "Projects/b.md": "# b\n==key== #beta",
    "Projects/2024/c.md": "# c",
  });
  if (pictures) writeFileSync(path.join(vault, "Projects", "pic.png"), PNG_1PX);
  return vault;
}

/** Records every text the element of `testId` shows from now on, in `window.__texts`. */
const recordTexts = (page, testId) =>
  page.evaluate((id) => {
    window.__texts = [];
    const el = document.querySelector(`[data-testid="${id}"]`);
    new MutationObserver(() => window.__texts.push(el.textContent)).observe(el, { childList: true, subtree: true, characterData: true });
  }, testId);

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

test("a vault folder comes in with its folders and pictures, twice as two trees", async ({ newContext }) => {
  const page = await openPage(newContext, "/import?devapi");
  const vault = makeVault({ pictures: true });
  await page.click('[data-testid="import-source-obsidian"]');
  await recordTexts(page, "import-pick");
  await pick(page, "obsidian", vault);
  await page.waitForSelector('[data-testid="import-result"]');
  const result = await importedText(page);
  assert(result.includes("✓ 3 notes imported") && !result.includes("skipped"), result);
  assert(result.includes("1 image kept as links") && result.includes("Vault/a.md: gone.png (not among the picked files)"), result);
  const shown = await page.evaluate(() => window.__texts);
  assert(shown.some((t) => /^Importing… \d of 3 files$/.test(t)), `progress on the button: ${shown}`);
  assertEqual(await placesByTitle(page), { a: "", b: "/Projects", c: "/Projects/2024" }, "note places");
  const a = await inStore(page, async (store) => (await store.getNotes()).find((n) => n.title === "a").content);
  assert(/^# a\nSee \[\[b\]\] #alpha\n!\[pic\]\(data:image\/png;base64,[A-Za-z0-9+/=]+\)\n\[gone\.png\]\(gone\.png\)$/.test(a), a);

  await page.click("text=Import More");
  await pick(page, "obsidian", makeVault());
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
    window.__qm_store.createFolders = () => Promise.reject(new Error("disk full"));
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
  page.removeAllListeners("download");
  await page.evaluate(() => (window.__downloads = window.__downloads ?? 0));
  page.on("download", () => page.evaluate(() => window.__downloads++).catch(() => {}));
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

test("30 notes in each format arrive as one archive holding every file", async ({ newContext }) => {
  const page = await openPage(newContext, "/export?devapi");
  await inStore(page, async (store) => {
    for (let i = 0; i < 30; i++) await store.createNote({ title: i === 0 ? "Plans: Q3/Q4?" : `Note ${((i - 1) % 28) + 1}`, content: `Body ${i}` });
  });
  await page.reload();
  await page.waitForFunction(() => document.querySelector('[data-testid="export-count"]')?.textContent.includes("30 of 30"));
  for (const [format, ext] of [["markdown", ".md"], ["html", ".html"], ["plaintext", ".txt"]]) {
    await page.click(`[data-testid="export-format-${format}"]`);
    const files = await downloadsOf(page, 1, () => page.click('[data-testid="export-button"]'));
    assert(/^quillmoor-export-\d{4}-\d{2}-\d{2}\.zip$/.test(files[0].name), files[0].name);
    const names = Object.keys(unzipSync(readFileSync(files[0].path)));
    assertEqual(names.length, 30, `${format} files in the archive`);
    assert(names.every((n) => n.endsWith(ext)) && names.includes(`Plans- Q3-Q4-${ext}`) && names.includes(`Note 1 (2)${ext}`), names.join(", "));
    await page.waitForFunction(() => document.querySelector('[data-testid="export-button"]').textContent === "Export 30 notes");
  }
  // Nothing more arrives later: the browser was handed three archives, not ninety files.
  await page.waitForTimeout(500);
  assertEqual(await page.evaluate(() => window.__downloads), 3, "downloads handed to the browser");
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
  assertEqual(imported, { content: "Hello #travel\n\nSecond line", tags: ["travel"] }, "imported copy");
});

/** Every note of a page: title, text, tag names and the titles its links point at, by title. */
const notesOf = (page) =>
  inStore(page, async (store) => {
    const tags = new Map((await store.getTags()).map((t) => [t.id, t.name]));
    const notes = await store.getNotes();
    const titles = new Map(notes.map((n) => [n.id, n.title]));
    const out = [];
    for (const n of notes) {
      const links = (await store.getLinks("note", n.id)).map((l) => titles.get(l.targetId)).sort();
      out.push({ title: n.title, content: n.content, tags: n.tagIds.map((id) => tags.get(id)).sort(), links });
    }
    return out.sort((x, y) => x.title.localeCompare(y.title));
  });

/** Exports every note of `page` as Markdown, unpacked into a new folder: the folder and each file's text without its date line. */
async function exportAll(page) {
  await page.goto("/export?devapi");
  await page.waitForFunction(() => /\((\d+) of \1 selected\)/.test(document.querySelector('[data-testid="export-count"]')?.textContent ?? ""));
  const [archive] = await downloadsOf(page, 1, () => page.click('[data-testid="export-button"]'));
  const folder = mkdtempSync(path.join(tmpdir(), "qm-round-"));
  const texts = {};
  for (const [name, data] of Object.entries(unzipSync(readFileSync(archive.path)))) {
    writeFileSync(path.join(folder, name), data);
    texts[name] = strFromU8(data).replace(/^date: .*\n/m, "");
  }
  return { folder, texts: Object.fromEntries(Object.entries(texts).sort(([a], [b]) => a.localeCompare(b))) };
}

/** A fresh profile with the files of `folder` imported as Markdown files. */
async function importInto(newContext, folder) {
  const page = await openPage(newContext, "/import?devapi");
  await pick(page, "markdown", readdirSync(folder).map((n) => path.join(folder, n)));
  await page.waitForSelector('[data-testid="import-result"]');
  return page;
}

test("export, import into an empty profile, export again: the same notes and the same files, twice round", async ({ newContext }) => {
  const first = await openPage(newContext, "/export?devapi");
  await inStore(first, async (store) => {
    const work = await store.createTag("work");
    const nested = await store.createTag("area/home");
    await store.createNote({ title: "Plan", content: "# Plan\nSteps for [[Ideas: open]] and [[Shopping]].", tagIds: [work.id, nested.id] });
    await store.createNote({ title: "Ideas: open", content: "\nStarts with an empty line, links [[Plan]].\n\n```\n#define X\n```", tagIds: [work.id] });
    await store.createNote({ title: "Shopping", content: "- [ ] milk\n- [x] bread", tagIds: [] });
  });
  const original = await notesOf(first);
  const once = await exportAll(first);
  const second = await importInto(newContext, once.folder);
  const imported = await notesOf(second);
  assertEqual(
    imported.map(({ title, content, tags }) => ({ title, content, tags })),
    original.map(({ title, content, tags }) => ({ title, content, tags })),
    "titles, texts and tags after one round",
  );
  assertEqual(
    imported.map((n) => [n.title, n.links]),
    [["Ideas: open", ["Plan"]], ["Plan", ["Ideas: open", "Shopping"]], ["Shopping", []]],
    "links after one round",
  );
  const twice = await exportAll(second);
  assertEqual(twice.texts, once.texts, "files of the second export");
  const third = await importInto(newContext, twice.folder);
  assertEqual(await notesOf(third), imported, "notes after two rounds");
});

test("hostile Apple Notes HTML imports as one note each", async ({ newContext }) => {
  const page = await openPage(newContext, "/import?devapi");
  const folder = mkdtempSync(path.join(tmpdir(), "qm-html-"));
  writeFileSync(path.join(folder, "deep.html"), "<div><ul><li>".repeat(200_000) + "deep");
  writeFileSync(path.join(folder, "big.html"), "<li><b>a &amp; b</b></li><table><tr><td>x</td></tr></table>\n".repeat(100_000));
  await pick(page, "apple-notes", [path.join(folder, "deep.html"), path.join(folder, "big.html")]);
  await page.waitForSelector('[data-testid="import-result"]');
  assert((await importedText(page)).includes("✓ 2 notes imported"), await importedText(page));
  const contents = await inStore(page, async (store) => (await store.getNotes()).map((n) => n.content.slice(-40)));
  assert(contents.some((c) => c.endsWith("deep")), contents.join(" | "));
  assert(contents.some((c) => c.endsWith("| x |\n| --- |")), contents.join(" | "));
});

test("a vault comes in whole: notes named by their files, code as written, links to the notes of their files", async ({ newContext }) => {
  const page = await openPage(newContext, "/import?devapi");
  const vault = writeVaultCorpus(mkdtempSync(path.join(tmpdir(), "qm-corpus-")));
  await pick(page, "obsidian", vault);
  await page.waitForSelector('[data-testid="import-result"]');
  const result = await importedText(page);
  const expected = corpusNotes();
  assert(result.includes(`✓ ${expected.length} notes imported`) && result.includes("⏭ 1 files skipped"), result);
  assert(result.includes("1 image kept as links") && result.includes("Garden/🌱 Seeds/🌿 Growing/🌳 Trees/Oak 🌳.md: /assets/map.png (not among the picked files)"), result);

  const stored = await notesOf(page);
  assertEqual(stored.map((n) => n.title), expected.map((e) => e.title).sort((a, b) => a.localeCompare(b)), "titles, each by its file or front matter");
  const byContent = (start) => stored.find((n) => n.content.startsWith(start));
  assertEqual(byContent("Le caf").content, "Le café est prêt — à bientôt.\n", "a Windows-1252 note");
  // Both agendas are titled "Meeting": each week note's record leads to the one of its own folder.
  const targets = await inStore(page, async (store) => {
    const notes = await store.getNotes();
    const text = new Map(notes.map((n) => [n.id, n.content]));
    const linksOf = async (start) => (await store.getLinks("note", notes.find((n) => n.content.startsWith(start)).id)).map((l) => text.get(l.targetId));
    return [await linksOf("Chores"), await linksOf("The plan")];
  });
  assertEqual(targets, [["Agenda for the family meeting: holidays.\n"], ["Agenda for the work meeting: budget and hiring.\n"]], "the notes the week notes link to");

  // On screen: a link of Welcome opens Views, whose code and callout read as written, comments gone.
  await page.click("text=View Notes →");
  await page.getByText(CJK_NAME.slice(0, 20)).first().waitFor();
  const welcome = await inStore(page, async (store) => (await store.getNotes()).find((n) => n.title === "Welcome").id);
  await page.goto(`/notes/${welcome}`);
  await page.locator(".cm-wiki-link", { hasText: /^Views$/ }).click();
  await page.waitForFunction(() => document.querySelector('[aria-label="Note title"]')?.value === "Views");
  await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("A==>B"));
  const shown = await page.locator(".cm-content").innerText();
  assert(shown.includes('file.ext == "md"') && shown.includes("B==>C %% not a comment %%"), shown);
  assert(!shown.includes("draft: check the list") && !shown.includes("#secret") && shown.includes("Tip:"), shown);

  // Every note goes out under a name a file system takes, the long CJK title included.
  const { texts } = await exportAll(page);
  const names = Object.keys(texts);
  assert(names.every((n) => Buffer.byteLength(n) <= 255), names.join(", "));
  assert(names.includes(`${CJK_TITLE.slice(0, 84)}.md`) && names.includes("Meeting (2).md"), names.join(", "));
});
