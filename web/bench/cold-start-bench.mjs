// On-demand benchmark of the first screens on a cold start in Chromium, with a
// library of N notes (about 2 KB each) and as many tasks, against the built page.
//   cd web && npx vite build && node bench/cold-start-bench.mjs [counts...]   (default 100 10000)
// Each milestone is measured in a fresh page of a profile holding the library,
// from the start of the navigation (or the click) to the first frame showing it.
import { startPreview, launchChromium } from "../e2e/harness.mjs";

const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
const sizes = counts.length ? counts : [100, 10_000];
const RUNS = 3;

/** Writes `n` notes and `n` tasks straight into the store's database (the app has made it). */
function seed(n) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("quillmoor");
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(["notes", "tasks"], "readwrite");
      const body = "Some words of a long note that goes on. ".repeat(50);
      const base = Date.now() - n * 60_000;
      for (let i = 0; i < n; i++) {
        const at = new Date(base + i * 60_000);
        tx.objectStore("notes").put({ id: `bench-note-${String(i).padStart(6, "0")}`, title: `Note ${i}`, content: body, format: "markdown", folderId: null, tagIds: [], pinned: i % 500 === 0, archived: false, wordCount: 450, dailyDate: null, createdAt: at, updatedAt: at });
        tx.objectStore("tasks").put({ id: `bench-task-${String(i).padStart(6, "0")}`, title: `Task ${i}`, description: "", completed: i % 3 === 0, completedAt: null, priority: 2, dueDate: i % 4 === 0 ? at : null, recurrence: null, tagIds: [], parentId: null, sortOrder: i, createdAt: at, updatedAt: at });
      }
      tx.oncomplete = () => (db.close(), resolve());
      tx.onabort = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  });
}

/** Milliseconds from `since` (performance time) until `selector` shows, read after the frame that shows it. */
const painted = (page, selector, since = 0) =>
  page.evaluate(
    ([sel, t0]) =>
      new Promise((resolve) => {
        const check = () => {
          if (document.querySelector(sel)) requestAnimationFrame(() => resolve(performance.now() - t0));
          else requestAnimationFrame(check);
        };
        check();
      }),
    [selector, since],
  );

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const preview = await startPreview();
const browser = await launchChromium();
try {
  const rows = [];
  for (const n of sizes) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const setup = await ctx.newPage();
    await setup.goto(`${preview.baseURL}/today`);
    await setup.waitForSelector('[data-testid="today"] .cm-line');
    await setup.evaluate(seed, n);
    await setup.close();
    const figures = { header: [], journal: [], clickNotes: [], openNotes: [] };
    for (let run = 0; run < RUNS; run++) {
      let page = await ctx.newPage();
      await page.goto(`${preview.baseURL}/today`, { waitUntil: "commit" });
      figures.header.push(await painted(page, '[data-testid="today-date"]'));
      figures.journal.push(await painted(page, '[data-testid="today"] .cm-line, [data-testid="today"] [data-testid="due-count"]'));
      const t0 = await page.evaluate(() => performance.now());
      await page.locator('[data-testid="sidebar"] a[href="/notes"]').click();
      figures.clickNotes.push(await painted(page, '[data-testid="note-row"]', t0));
      await page.close();
      page = await ctx.newPage();
      await page.goto(`${preview.baseURL}/notes`, { waitUntil: "commit" });
      figures.openNotes.push(await painted(page, '[data-testid="note-row"]'));
      await page.close();
    }
    rows.push({
      "notes and tasks": n,
      "Today's header": Math.round(median(figures.header)),
      "journal painted": Math.round(median(figures.journal)),
      "click Notes → list": Math.round(median(figures.clickNotes)),
      "open /notes → list": Math.round(median(figures.openNotes)),
    });
    console.error(`done: ${n}`);
    await ctx.close();
  }
  console.table(rows);
} finally {
  await browser.close();
  await preview.stop();
}
