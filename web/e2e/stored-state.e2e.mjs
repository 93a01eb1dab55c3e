// Damaged local storage in Chromium: every key the page owns poisoned at once
// (text that is not JSON, a value of the wrong kind, a huge value). The page
// must start, show its views, and leave every key it does not own outright
// as it was.
import path from "node:path";
import { test, assert, assertEqual } from "./harness.mjs";

const HUGE = "x".repeat(200_000);

// Per key: [not JSON, wrong kind, huge].
const POISONS = {
  quillmoor_settings: ["{fontSize:", '{"fontSize":"big","timeFormat":5,"timezone":7}', JSON.stringify({ fontSize: HUGE })],
  quillmoor_theme_prefs: ["{mode", '{"mode":7,"lightTheme":[1]}', "[" + HUGE],
  quillmoor_theme: ["{", "123", HUGE],
  "qm:timer": ["{status", '{"status":"running","startedAt":"x","remaining":"y","settings":"fast"}', JSON.stringify({ taskTitle: HUGE })],
  quillmoor_unsaved_drafts: ["{n:", "[1,2]", JSON.stringify({ n: { title: 1, content: HUGE, at: "x" } })],
  "quillmoor_unsaved_draft:n:p": ["{title", "[1,2]", JSON.stringify({ title: 1, content: HUGE, at: "x" })],
  quillmoor_last_backup: ["{", "42", HUGE],
  quillmoor_backup_nudge_dismissed: ["{", '{"at":1}', HUGE],
  qm_has_onboarded: ["{", "42", HUGE],
  qm_user_name: ["{", '{"name":1}', HUGE],
  qm_use_case: ["{", "[]", HUGE],
  quillmoor_auto_backup: ['{"stores":', '"backup"', "{" + HUGE],
};
// The older theme key is converted into the new one and removed; the theme
// record is then written again. Everything else must stay as it was.
const REWRITTEN = new Set(["quillmoor_theme", "quillmoor_theme_prefs"]);

const KINDS = ["text that is not JSON", "values of the wrong kind", "huge values"];

test("the page starts with every stored key damaged and keeps the keys it only reads", async ({ newContext, outputDir }) => {
  for (const [kind, label] of KINDS.entries()) {
    const poisoned = Object.fromEntries(Object.entries(POISONS).map(([key, values]) => [key, values[kind]]));
    // A fresh profile: the harness would otherwise mark onboarding done on every load.
    const ctx = await newContext({ viewport: { width: 1200, height: 900 }, freshProfile: true });
    // Only on the first load, so what the page wrote is seen after a reload.
    await ctx.addInitScript((values) => {
      if (sessionStorage.getItem("poisoned")) return;
      sessionStorage.setItem("poisoned", "1");
      for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
    }, poisoned);
    const page = await ctx.newPage();
    const errors = [];
    page.on("pageerror", (err) => errors.push(err.message));

    for (const path of ["/?devapi", "/settings", "/notes", "/?devapi"]) {
      await page.goto(path);
      await page.locator("main[data-frame-content]").waitFor();
      await page.locator('[data-testid="sidebar"]').waitFor();
    }
    await page.waitForFunction(() => window.__qm_store !== undefined);
    // The store still works behind the damaged keys: a note can be made and read back.
    const title = await page.evaluate(async () => {
      const note = await window.__qm_store.createNote({ title: "after damage", content: "ok" });
      return (await window.__qm_store.getNote(note.id)).title;
    });
    assertEqual(title, "after damage", `${label}: a note written and read back`);
    assertEqual((await page.evaluate(() => window.__qm.checkIntegrity())).problems, [], `${label}: integrity problems`);
    await page.goto("/settings");
    await page.getByRole("heading", { name: "Settings" }).waitFor();

    const after = await page.evaluate((keys) => Object.fromEntries(keys.map((k) => [k, localStorage.getItem(k)])), Object.keys(POISONS));
    for (const [key, value] of Object.entries(poisoned)) {
      if (REWRITTEN.has(key)) continue;
      assert(after[key] === value, `${label}: ${key} changed to ${String(after[key]).slice(0, 80)}`);
    }
    // Whatever the theme keys held, a whole theme is in use.
    const background = await page.evaluate(() => document.documentElement.style.getPropertyValue("--qm-bg-primary"));
    assert(/^#[0-9a-f]{3,8}$/i.test(background.trim()), `${label}: theme background ${background}`);
    assertEqual(errors, [], `${label}: page errors`);
    await page.screenshot({ path: path.join(outputDir, `stored-state-${kind}.png`) });
    await ctx.close();
  }
});
