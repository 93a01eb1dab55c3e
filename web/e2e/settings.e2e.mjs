// The Settings page in Chromium against the built page: every control saved
// and read back, slider movements announced, the time-zone list, the backup
// download and its restore.
import { readFile } from "node:fs/promises";
import { test, assert, assertEqual, waitForAsync } from "./harness.mjs";

// Pinned, so the zone list, the default zone and the dates do not follow the machine.
const CONTEXT = { viewport: { width: 1280, height: 900 }, timezoneId: "Europe/Berlin", locale: "en-US" };

async function freshContext(newContext, options = {}) {
  const ctx = await newContext({ ...CONTEXT, acceptDownloads: true, ...options });
  await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
  return ctx;
}

async function openSettings(ctx) {
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto("/settings?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await page.getByRole("heading", { name: "Settings" }).waitFor();
  return page;
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("quillmoor_settings") ?? "null"));
/** Runs `fn(store, arg)` in the page against the live store. */
const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);
const pressed = (page, name) => page.getByRole("button", { name, exact: true }).getAttribute("aria-pressed");
const switchOn = (page, name) => page.getByRole("switch", { name }).getAttribute("aria-checked");

test("every control saves into quillmoor_settings and shows the stored value after a reload", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const page = await openSettings(ctx);
  assertEqual((await stored(page)), null, "nothing stored before a change");

  await page.getByRole("button", { name: "Dark", exact: true }).click();
  await page.locator('[data-testid="dark-themes"] button').nth(1).click();
  const darkId = await page.locator('[data-testid="dark-themes"] button').nth(1).getAttribute("data-theme-id");
  await page.getByRole("button", { name: "Stoic Journal" }).click();
  await page.getByRole("option", { name: "Gratitude Journal" }).click();
  await page.getByRole("button", { name: "Sans", exact: true }).click();
  await page.getByRole("slider", { name: "Line height" }).fill("2.1");
  await page.getByRole("slider", { name: "Content width" }).fill("90");
  for (const name of ["Spellcheck", "Word count", "Prose mode"]) await page.getByRole("switch", { name }).click();
  await page.getByRole("button", { name: "24h", exact: true }).click();

  const saved = await stored(page);
  assertEqual(
    [saved.dailyTemplateName, saved.editorFont, saved.lineHeight, saved.contentWidth, saved.spellcheck, saved.showWordCount, saved.proseMode, saved.timeFormat],
    ["Gratitude Journal", "sans", 2.1, 90, false, false, false, "24h"],
    "stored settings",
  );
  assertEqual(saved.timezone, "Europe/Berlin", "the default zone is the platform's");
  const prefs = await page.evaluate(() => JSON.parse(localStorage.getItem("quillmoor_theme_prefs")));
  assertEqual([prefs.mode, prefs.darkTheme], ["dark", darkId], "theme preference");

  await page.reload();
  await page.getByRole("heading", { name: "Settings" }).waitFor();
  assertEqual(await pressed(page, "Dark"), "true", "mode after reload");
  assertEqual(await pressed(page, "Sans"), "true", "font after reload");
  assertEqual(await pressed(page, "24h"), "true", "time format after reload");
  assertEqual(await switchOn(page, "Prose mode"), "false", "switch after reload");
  assertEqual(await page.getByRole("button", { name: "Gratitude Journal" }).count(), 1, "template after reload");
  assertEqual(await page.getByTestId("slider-value").allTextContents(), ["16px", "2.1×", "90%"], "slider values after reload");
  assertEqual(await page.getByTestId("updates-section").count(), 0, "no Updates section in a browser");
  assertEqual(await page.getByTestId("desktop-line").count(), 0, "no desktop line in a browser");
});

test("Arrow Right twice on the font size sends 17 and 18 with the whole record, and a note then shows 18 px", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const page = await openSettings(ctx);
  const noteId = await inStore(page, (store) => store.createNote({ title: "Typography", content: "Some words" }).then((n) => n.id));
  await page.evaluate(() => {
    window.__heard = [];
    window.addEventListener("qm:settings-changed", (e) => window.__heard.push(e.detail));
  });
  // Reached by Tab, the transparent input shows its focus on the knob.
  const knobRing = () => page.getByTestId("slider-knob").first().evaluate((el) => getComputedStyle(el).boxShadow);
  assertEqual(await knobRing(), "none", "knob ring before the focus");
  await page.getByRole("button", { name: "Mono" }).focus();
  await page.keyboard.press("Tab");
  assertEqual(await page.evaluate(() => document.activeElement.getAttribute("aria-label")), "Font size", "Tab reaches the font size");
  assert((await knobRing()) !== "none", "a ring on the knob while the slider has the focus");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  const heard = await page.evaluate(() => window.__heard);
  assertEqual(heard.map((d) => d.fontSize), [17, 18], "announced font sizes");
  assertEqual(Object.keys(heard[1]).sort(), Object.keys(await stored(page)).sort(), "each event carries the whole record");
  assertEqual(heard[1].lineHeight, 1.75, "the untouched line height stays 1.75");

  // Within the same page load: the editor reads the announced record.
  await page.evaluate((id) => {
    history.pushState(null, "", `/notes/${id}?devapi`);
    window.dispatchEvent(new PopStateEvent("popstate"));
  }, noteId);
  await page.waitForSelector(".cm-content");
  const size = await page.locator(".cm-content").evaluate((el) => getComputedStyle(el).fontSize);
  assertEqual(size, "18px", "editor font size");
  // An editor that is open hears a later change (the calendar's zone control, another save).
  await page.evaluate((detail) => window.dispatchEvent(new CustomEvent("qm:settings-changed", { detail })), { ...heard[1], fontSize: 21 });
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".cm-content")).fontSize === "21px");
});

test("the time-zone list: tok, Arrow Down and Enter store Asia/Tokyo; it opens to the left under its right edge and closes on an outside press", async ({
  newContext,
}) => {
  const ctx = await freshContext(newContext);
  const page = await openSettings(ctx);
  const button = page.getByTestId("timezone-select").getByRole("button");
  await button.scrollIntoViewIfNeeded();
  assertEqual(await button.textContent(), "Europe/Berlin", "shown zone");
  await button.click();
  const list = page.getByTestId("select-list");
  await page.getByPlaceholder("Type to filter...").waitFor();
  await waitForAsync(page, () => document.activeElement?.placeholder === "Type to filter...");
  const b = await button.boundingBox();
  const l = await list.boundingBox();
  assert(Math.abs(b.x + b.width - (l.x + l.width)) <= 1, `right edges line up: button ${JSON.stringify(b)}, list ${JSON.stringify(l)}`);
  assert(l.width >= 260 && b.width < 260 && l.x < b.x, `the list grows to the left: button ${JSON.stringify(b)}, list ${JSON.stringify(l)}`);

  await page.keyboard.type("tok");
  // The filter keeps the platform's order, in which Antarctica/Vostok comes first.
  const highlighted = () => list.locator('[data-highlighted="true"]').textContent();
  assertEqual(await highlighted(), "Antarctica/Vostok", "first match highlighted");
  await page.keyboard.press("ArrowDown");
  assertEqual(await highlighted(), "Asia/Tokyo", "next match highlighted");
  await page.keyboard.press("Enter");
  assertEqual(await list.count(), 0, "closed after the choice");
  assertEqual((await stored(page)).timezone, "Asia/Tokyo", "stored zone");
  assertEqual(await button.textContent(), "Asia/Tokyo", "shown zone after the choice");

  await button.click();
  await list.waitFor();
  await page.mouse.click(20, 20);
  assertEqual(await list.count(), 0, "closed by an outside press");
  assertEqual((await stored(page)).timezone, "Asia/Tokyo", "an outside press chooses nothing");
});

test("an export at 00:30 on 1 January in Dubai is named by the UTC date, sets the last backup and hides the reminder", async ({ newContext }) => {
  const ctx = await freshContext(newContext, { timezoneId: "Asia/Dubai" });
  const page = await ctx.newPage();
  // 00:30 on 1 January in Dubai (UTC+4) is 20:30 on 31 December in UTC.
  await page.clock.install({ time: new Date("2025-12-31T20:30:00.000Z") });
  await page.goto("/settings?devapi");
  await page.waitForFunction(() => window.__qm_store !== undefined);
  await inStore(page, (store) => store.createNote({ title: "Worth keeping" }));
  await page.reload();
  await page.getByTestId("backup-nudge").first().waitFor();
  assertEqual(await page.evaluate(() => new Date().getDate()), 1, "local day of month");

  const download = page.waitForEvent("download");
  await page.getByTestId("export-button").click();
  const file = await download;
  assertEqual(file.suggestedFilename(), "quillmoor-backup-2025-12-31.json", "file name");
  await page.getByText("✓ Downloaded").waitFor();
  const last = await page.evaluate(() => localStorage.getItem("quillmoor_last_backup"));
  assert(last.startsWith("2025-12-31T20:3"), `last backup time: ${last}`);
  await page.getByTestId("backup-nudge").first().waitFor({ state: "detached" });
  const backup = JSON.parse(await readFile(await file.path(), "utf8"));
  assertEqual([backup.formatVersion, backup.stores.notes.map((n) => n.title)], [1, ["Worth keeping"]], "the file's content");
});

test("a failed export shows Export failed for 3 s and leaves the last backup alone", async ({ newContext }) => {
  const ctx = await freshContext(newContext);
  const page = await ctx.newPage();
  await page.clock.install();
  await page.goto("/settings?devapi");
  await page.getByRole("heading", { name: "Settings" }).waitFor();
  await page.evaluate(() => {
    localStorage.setItem("quillmoor_last_backup", "2025-01-01T00:00:00.000Z");
    URL.createObjectURL = () => {
      throw new Error("forced failure");
    };
  });
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  // Paused from here: the 3 s are counted by this test alone, not by how long a busy machine
  // (or the offline worker storing the build on a first visit) takes between two steps.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.getByTestId("export-button").click();
  await page.getByText("Export failed").waitFor();
  await page.clock.runFor(2900);
  assertEqual(await page.getByTestId("export-button").textContent(), "Export failed", "label before 3 s");
  await page.clock.runFor(200);
  assertEqual(await page.getByTestId("export-button").textContent(), "Export", "label after 3 s");
  assertEqual(await page.evaluate(() => localStorage.getItem("quillmoor_last_backup")), "2025-01-01T00:00:00.000Z", "last backup");
  assert(errors.some((e) => e.startsWith("[quillmoor] Export failed:")), `console: ${errors}`);
});

test("a backup exported and restored into an empty store gives back every record", async ({ newContext }) => {
  const source = await openSettings(await freshContext(newContext));
  await inStore(source, async (store) => {
    const tag = await store.createTag("work", "#228be6");
    const folder = await store.createFolder("Projects");
    await store.createNote({ title: "Plan", content: "one two", folderId: folder.id, tagIds: [tag.id] });
    await store.createTask({ title: "Ship", dueDate: new Date("2026-02-01T00:00:00.000Z"), tagIds: [tag.id] });
    await store.createEvent({ title: "Call", startTime: new Date("2026-02-02T09:00:00.000Z"), endTime: new Date("2026-02-02T10:00:00.000Z") });
  });
  const everything = (page) =>
    inStore(page, async (store) => {
      const byId = (list) => [...list].sort((a, b) => a.id.localeCompare(b.id));
      return JSON.stringify({
        notes: byId(await store.getNotes()),
        tasks: byId(await store.getTasks()),
        // Each store seeds its own system tag; the restored one is mapped onto it.
        tags: byId((await store.getTags()).filter((t) => !t.system)),
        folders: byId(await store.getFolders()),
        events: byId(await store.getEvents()),
        dates: (await store.getTasks()).map((t) => t.dueDate instanceof Date),
      });
    });
  const before = await everything(source);
  const download = source.waitForEvent("download");
  await source.getByTestId("export-button").click();
  const path = await (await download).path();

  const target = await openSettings(await freshContext(newContext));
  await target.getByTestId("restore-file").setInputFiles(path);
  await target.getByTestId("restore-note").filter({ hasText: "Added" }).waitFor();
  assertEqual(await everything(target), before, "records after the restore");
  await target.getByTestId("restore-file").setInputFiles(path);
  await target.getByText("Added nothing.", { exact: false }).waitFor();
});
