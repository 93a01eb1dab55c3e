// A full storage in Chromium: typing into a note and into Today shows an
// error, keeps the text as an unsaved copy, and saves it once there is room.
// The engine's refusal is imitated by making every IndexedDB write throw the
// engine's own QuotaExceededError (Chromium's protocol quota override had no
// effect on the database here).
import { test, assert, assertEqual } from "./harness.mjs";

const inStore = (page, fn, arg) =>
  page.evaluate(([src, a]) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), [fn.toString(), arg]);

// Each page keeps its copy of a note under "quillmoor_unsaved_draft:<note id>:<page id>".
const drafts = (page) =>
  page.evaluate(() => {
    const byNote = {};
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key.startsWith("quillmoor_unsaved_draft:")) byNote[key.split(":")[1]] = JSON.parse(localStorage.getItem(key));
    }
    return byNote;
  });

const setStorageFull = (page, full) =>
  page.evaluate((on) => {
    if (!window.__realPut) {
      window.__realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.__storageFull) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        return window.__realPut.apply(this, args);
      };
    }
    window.__storageFull = on;
  }, full);

for (const where of ["note", "today"]) {
  test(`a refused save while typing into ${where === "note" ? "a note" : "Today"} is shown, kept, and written once there is room`, async ({ newContext }) => {
    const ctx = await newContext({ viewport: { width: 1200, height: 900 } });
    await ctx.addInitScript(() => localStorage.setItem("qm_has_onboarded", "true"));
    const page = await ctx.newPage();
    page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
    await page.goto("/?devapi");
    await page.waitForFunction(() => window.__qm_store !== undefined);
    let noteId;
    if (where === "note") {
      noteId = (await inStore(page, (s) => s.createNote({ title: "Full", content: "" }))).id;
      await page.goto(`/notes/${noteId}?devapi`);
    } else {
      await page.waitForFunction(() => document.querySelector(".cm-content")?.innerText.includes("Morning"));
    }
    await page.waitForFunction(() => window.__qm_store !== undefined);
    if (!noteId) noteId = await inStore(page, (s) => s.getNotes().then((ns) => ns.find((n) => n.dailyDate).id));

    await setStorageFull(page, true);
    const typed = "words the disk had no room for";
    await page.locator(".cm-content").click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type(typed);
    await page.getByTestId("save-error").waitFor();
    const alert = await page.getByTestId("save-error").innerText();
    assert(alert.includes("could not be saved: this device's storage is full"), `alert text: ${alert}`);
    const kept = (await drafts(page))[noteId];
    assert(kept?.content.endsWith(typed), `unsaved copy holds the typed text: ${JSON.stringify(kept)}`);
    const stored = await inStore(page, (s, id) => s.getNote(id).then((n) => n.content), noteId);
    assert(!stored.includes(typed), "the refused text is not in the store yet");

    await setStorageFull(page, false);
    await page.getByTestId("save-error").waitFor({ state: "detached", timeout: 60_000 });
    const saved = await inStore(page, (s, id) => s.getNote(id).then((n) => n.content), noteId);
    assert(saved.endsWith(typed), `saved once there was room: ${saved.slice(-60)}`);
    assertEqual(Object.keys(await drafts(page)), [], "no unsaved copies left once written");
    assertEqual((await page.evaluate(() => window.__qm.checkIntegrity())).problems, [], "integrity problems");
  });
}
