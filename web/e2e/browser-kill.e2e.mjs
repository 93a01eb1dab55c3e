// The browser killed during a 5 s burst of typing in a note: on the next start of the same
// profile, the note page holds everything typed up to 2 s before the kill (saves come at least
// every 2 s while typing goes on, and the page keeps a running copy of the unsaved text).
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { test, assert, CHROMIUM_ARGS } from "./harness.mjs";

/** The pid of the browser's main process for the profile in `dir` (none of its helpers), read from /proc. */
function browserPid(dir) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let args;
    try {
      args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0");
    } catch {
      continue;
    }
    if (args.includes(`--user-data-dir=${dir}`) && !args.some((a) => a.startsWith("--type="))) return Number(entry);
  }
  throw new Error(`no browser process for ${dir}`);
}

const launch = (dir, baseURL) =>
  chromium.launchPersistentContext(dir, {
    executablePath: process.env.CHROMIUM_BIN || "/usr/bin/chromium",
    args: CHROMIUM_ARGS,
    headless: true,
    baseURL,
    viewport: { width: 1200, height: 800 },
  });

const BURST_MS = 5000;
const LOSS_ALLOWED_MS = 2000;

test("a browser killed during 5 s of typing keeps all but the last 2 s on the next start", async ({ baseURL }) => {
  const dir = mkdtempSync(path.join(tmpdir(), "qm-kill-"));
  try {
    let ctx = await launch(dir, baseURL);
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    let page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.goto("/notes?devapi");
    await page.waitForFunction(() => window.__qm_store !== undefined);
    const id = await page.evaluate(() => window.__qm_store.createNote({ title: "Burst", content: "Start." }).then((n) => n.id));
    await page.goto(`/notes/${id}?devapi`);
    await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Start."));
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+End");

    // Words typed one after another, each with the time its last key went down.
    const typed = [];
    const began = Date.now();
    for (let n = 1; Date.now() - began < BURST_MS; n++) {
      const word = ` w${n}`;
      await page.keyboard.type(word, { delay: 20 });
      typed.push({ word, at: Date.now() });
    }
    const pid = browserPid(dir);
    process.kill(pid, "SIGKILL");
    const killedAt = Date.now();
    await ctx.close().catch(() => {});

    ctx = await launch(dir, baseURL);
    page = ctx.pages()[0] ?? (await ctx.newPage());
    await page.goto(`/notes/${id}?devapi`);
    await page.waitForFunction(() => window.__qm_store !== undefined);
    await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Start."));
    // The page takes back its copy of unsaved text and writes it: wait until the store has it.
    const mustKeep = typed.filter((t) => t.at <= killedAt - LOSS_ALLOWED_MS);
    const expected = `Start.${mustKeep.map((t) => t.word).join("")}`;
    const deadline = Date.now() + 10_000;
    let stored = "";
    for (;;) {
      stored = await page.evaluate((noteId) => window.__qm_store.getNote(noteId).then((n) => n.content), id);
      if (stored.startsWith(expected) || Date.now() > deadline) break;
      await page.waitForTimeout(100);
    }
    assert(mustKeep.length > 20, `typed ${typed.length} words, ${mustKeep.length} of them 2 s before the kill`);
    assert(stored.startsWith(expected), `kept ${JSON.stringify(stored.slice(-80))}; must keep up to ${JSON.stringify(expected.slice(-40))}`);
    // Nothing in the page's text that was not typed.
    assert(`Start.${typed.map((t) => t.word).join("")}`.startsWith(stored), `the text after the restart: ${JSON.stringify(stored.slice(-80))}`);
    const shown = await page.evaluate(() => document.querySelector(".cm-content").innerText);
    assert(shown.replace(/\s+/g, " ").includes(stored.slice(-30).replace(/\s+/g, " ").trim()), "the page shows the kept text");
    console.log(`    typed ${typed.length} words; ${stored.length - 6} characters kept of ${typed.map((t) => t.word).join("").length}`);
    await ctx.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
