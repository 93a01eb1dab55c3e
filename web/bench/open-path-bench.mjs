// On-demand benchmark of opening a big imported note in Chromium both ways a person does: by a
// click on its row in the Notes list, and by its address. Each size gets a fresh profile into
// which the big note (plain lines, each with a tag and a wiki link) and the 100 small notes it
// links to are imported through the Import view's own file chooser.
//   cd web && npx vite build && node bench/open-path-bench.mjs [megabytes...]   (default 1 5)
// Timed in the page's own clock: from the click on the row (by address: from the page's load
// event, and from the start of its navigation) until the note's first line is drawn, and until a
// key typed at the note's end is drawn; as soon as the text shows, the text is clicked and
// Ctrl+End and the key are pressed. The two ways take turns, each in a fresh page, and each key's
// save is waited for before the next page opens.
// Goals: at 5 MB the two ways within 1.2× of each other and under 1.5 s; 5 MB at most 5× 1 MB.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { launchChromium, startPreview } from "../e2e/harness.mjs";

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const megabytes = sizes.length ? sizes : [1, 5];
const RUNS = 3;
const TARGETS = 100;
const TAGS = 50;
const FIRST_LINE = "Field notes, imported from the old notebook.";
const LAST_LINE = "Last line of the field notes.";

/** Writes the big note of about `mb` megabytes and the small notes its links name; answers the file paths. */
function writeFiles(dir, mb) {
  const lines = [FIRST_LINE];
  let bytes = FIRST_LINE.length;
  for (let i = 0; bytes < mb * 1024 * 1024; i++) {
    const line = `Entry ${i}: walked the north field and counted the hedgerow birds #topic${i % TAGS} see [[Target ${(i * 7) % TARGETS}]]`;
    lines.push(line);
    bytes += line.length + 1;
  }
  lines.push(LAST_LINE);
  const big = path.join(dir, `Field notes ${mb} MB.md`);
  writeFileSync(big, lines.join("\n"));
  const small = Array.from({ length: TARGETS }, (_, i) => {
    const file = path.join(dir, `Target ${i}.md`);
    writeFileSync(file, `# Target ${i}\n\nA short note about target ${i}.\n`);
    return file;
  });
  return { big, small };
}

/** In the page at document start: notes the click time and the first frames of the two milestones. */
function recorder(first) {
  const marks = (window.__qmOpen = {});
  document.addEventListener("click", () => (marks.click ??= performance.now()), true);
  const drawn = (text, exact) =>
    [...document.querySelectorAll('[data-testid="editor-container"] .cm-line')].some((l) => (exact ? l.textContent === text : l.textContent.startsWith(text)));
  const watch = () => {
    if (marks.text === undefined && drawn(first, false)) requestAnimationFrame(() => (marks.text ??= performance.now()));
    if (marks.typedText && drawn(marks.typedText, true)) {
      requestAnimationFrame(() => (marks.typed ??= performance.now()));
      return;
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
}

/** Waits until the stored note ends with `tail`, read straight from the database. */
function storedEndsWith([id, tail]) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("quillmoor");
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction("notes").objectStore("notes").get(id);
      get.onsuccess = () => (db.close(), resolve(String(get.result?.content ?? "").endsWith(tail)));
      get.onerror = () => (db.close(), reject(get.error));
    };
    open.onerror = () => reject(open.error);
  });
}

const preview = await startPreview();
const browser = await launchChromium();
try {
  const rows = [];
  for (const mb of megabytes) {
    const dir = mkdtempSync(path.join(tmpdir(), "qm-open-bench-"));
    const files = writeFiles(dir, mb);
    const ctx = await browser.newContext({ baseURL: preview.baseURL, viewport: { width: 1280, height: 800 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const setup = await ctx.newPage();
    // The small notes first, so that the big one is the newest and heads the list.
    for (const pick of [files.small, [files.big]]) {
      await setup.goto("/import");
      await setup.click('[data-testid="import-source-markdown"]');
      const [chooser] = await Promise.all([setup.waitForEvent("filechooser"), setup.click('[data-testid="import-pick"]')]);
      await chooser.setFiles(pick);
      await setup.waitForSelector('[data-testid="import-result"]', { timeout: 600_000 });
      console.error(`${mb} MB: imported ${pick.length} file(s)`);
    }
    await setup.goto("/notes");
    const row = setup.locator('[data-testid="note-row"]', { hasText: "Field notes" });
    await row.waitFor();
    const id = await row.getAttribute("data-note-id");
    await setup.close();

    let typed = "";
    const figures = { list: { text: [], typed: [] }, address: { text: [], typed: [] }, loaded: { typed: [] } };
    const loads = [loadavg()[0]];
    // One untimed round first, so the first timed open does not also pay for a cold browser.
    for (let run = -1; run < RUNS; run++) {
      for (const way of ["list", "address"]) {
        const page = await ctx.newPage();
        await page.addInitScript(recorder, FIRST_LINE);
        if (way === "list") {
          await page.goto("/notes");
          await page.locator('[data-testid="note-row"]', { hasText: "Field notes" }).click();
        } else {
          await page.goto(`/notes/${id}`, { waitUntil: "commit" });
        }
        await page.waitForFunction(() => window.__qmOpen.text !== undefined, null, { timeout: 600_000, polling: 20 });
        // The key goes in as soon as the text shows; the page takes it when it is free.
        const key = String.fromCharCode(97 + ((run + 1) * 2 + (way === "list" ? 0 : 1)) % 26);
        typed += key;
        await page.evaluate((t) => (window.__qmOpen.typedText = t), LAST_LINE + typed);
        await page.locator('[data-testid="editor-container"] .cm-line').first().click();
        await page.keyboard.press("Control+End");
        await page.keyboard.type(key);
        const marks = await page.waitForFunction(() => window.__qmOpen.typed !== undefined && window.__qmOpen, null, { timeout: 600_000, polling: 20 }).then((m) => m.jsonValue());
        // By address: from the start of the navigation, and from the page's load event (the page's
        // own modules run, the app started), which leaves out what any start of the page costs.
        const loaded = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventStart);
        const from = way === "list" ? marks.click : 0;
        if (run >= 0) {
          figures[way].text.push(marks.text - from);
          figures[way].typed.push(marks.typed - from);
          if (way === "address") figures.loaded.typed.push(marks.typed - loaded);
        }
        // The page's own save of the key is waited for before the next way starts.
        while (!(await page.evaluate(storedEndsWith, [id, LAST_LINE + typed]))) await page.waitForTimeout(100);
        await page.close();
        console.error(`${mb} MB, ${way}, run ${run}: text ${Math.round(marks.text - from)} ms, key ${Math.round(marks.typed - from)} ms${way === "address" ? ` (${Math.round(marks.typed - loaded)} ms from the load event)` : ""}`);
      }
    }
    loads.push(loadavg()[0]);
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const list = median(figures.list.typed);
    const address = median(figures.address.typed);
    const afterLoad = median(figures.loaded.typed);
    rows.push({
      MB: mb,
      "ratio list / address from its load": +(list / afterLoad).toFixed(2),
      "ratio list / address from its navigation": +(list / address).toFixed(2),
      "list: key accepted ms": Math.round(list),
      "address: key accepted ms from its load": Math.round(afterLoad),
      "address: key accepted ms from its navigation": Math.round(address),
      "list: text drawn ms": Math.round(median(figures.list.text)),
      "address: text drawn ms": Math.round(median(figures.address.text)),
      "load before / after": loads.map((l) => l.toFixed(1)).join(" / "),
    });
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
  const first = rows[0];
  for (const r of rows) {
    r[`ratio to ${first.MB} MB, list`] = +(r["list: key accepted ms"] / first["list: key accepted ms"]).toFixed(2);
    r[`ratio to ${first.MB} MB, address`] = +(r["address: key accepted ms from its navigation"] / first["address: key accepted ms from its navigation"]).toFixed(2);
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await preview.stop();
}
