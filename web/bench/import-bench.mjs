// On-demand benchmark of importing a generated vault folder in Chromium, the way a user does:
// the folder is written to disk and picked through the Import view's own file chooser.
//   cd web && npx vite build && node bench/import-bench.mjs [noteCounts...]   (default 1000 10000)
// Times, per size, from handing the picked folder to the page until the result panel shows:
// reading the files, parsing, and storing tags, folders, notes and links; and, within it, until
// the last file was read. Goal: 10,000 notes under 10 s, no dearer per note than 1,000.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchChromium, startPreview } from "../e2e/harness.mjs";

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const noteCounts = sizes.length ? sizes : [1000, 10000];
const NOTE_BYTES = 2048;
const TAGS = 200;
const FOLDERS = 100;

/** Park–Miller: the same vault every run. */
function seeded(seed) {
  let s = seed;
  return () => (s = (s * 16807) % 2147483647) / 2147483647;
}

/** Writes a vault of `count` notes of about 2 KB over 100 folders, each with two of 200 tags and a link. */
function writeVault(count) {
  const root = mkdtempSync(path.join(tmpdir(), "qm-import-bench-"));
  const r = seeded(11);
  const folders = Array.from({ length: FOLDERS }, (_, i) => (i < 10 ? `Area ${i}` : `Area ${i % 10}/Topic ${i}`));
  for (const f of folders) mkdirSync(path.join(root, "Vault", f), { recursive: true });
  for (let i = 0; i < count; i++) {
    const words = [`# Note ${i}`, `Links to [[note-${Math.floor(r() * count)}]].`, `#tag${Math.floor(r() * TAGS)} #tag${Math.floor(r() * TAGS)}`];
    while (words.join(" ").length < NOTE_BYTES) words.push(`word${Math.floor(r() * 5000)}`);
    writeFileSync(path.join(root, "Vault", folders[i % FOLDERS], `note-${i}.md`), `${words.slice(0, 3).join("\n")}\n${words.slice(3).join(" ")}`);
  }
  return root;
}

const preview = await startPreview();
const browser = await launchChromium();
try {
  const rows = [];
  for (const notes of noteCounts) {
    const root = writeVault(notes);
    const ctx = await browser.newContext({ baseURL: preview.baseURL });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const page = await ctx.newPage();
    await page.goto("/import");
    await page.click('[data-testid="import-source-obsidian"]');
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click('[data-testid="import-pick"]')]);
    // The clock starts in the page when the input reports its files, before the page's own
    // handler runs, and stops when the panel shows; the button's progress text tells when the
    // last file was read.
    await page.evaluate(() => {
      window.__importTimes = new Promise((resolve) => {
        const input = document.querySelector('[data-testid="import-input"]');
        const begin = (event) => {
          if (event.target !== input) return;
          window.removeEventListener("change", begin, true);
          const start = performance.now();
          let readMs = null;
          new MutationObserver((_, observer) => {
            const pick = document.querySelector('[data-testid="import-pick"]');
            const read = pick && /Importing… (\d+) of (\d+) files/.exec(pick.textContent);
            if (readMs === null && read && read[1] === read[2]) readMs = performance.now() - start;
            if (!document.querySelector('[data-testid="import-result"]')) return;
            observer.disconnect();
            resolve({ totalMs: performance.now() - start, readMs });
          }).observe(document.body, { childList: true, subtree: true, characterData: true });
        };
        window.addEventListener("change", begin, true);
      });
    });
    await chooser.setFiles(path.join(root, "Vault"));
    const { totalMs, readMs } = await page.evaluate(() => window.__importTimes);
    const shown = await page.locator('[data-testid="import-result"]').innerText();
    const imported = Number(/✓ (\d+) notes imported/.exec(shown)?.[1] ?? 0);
    // readMs: until the last file was read and parsed; the rest converts and stores.
    rows.push({ notes, totalMs: Math.round(totalMs), readMs: readMs === null ? null : Math.round(readMs), msPerNote: +(totalMs / notes).toFixed(2), imported });
    await ctx.close();
    rmSync(root, { recursive: true, force: true });
  }
  console.table(rows);
  if (process.env.QM_BENCH_JSON) writeFileSync(process.env.QM_BENCH_JSON, JSON.stringify(rows)); // for scripts/bench
} finally {
  await browser.close();
  await preview.stop();
}
