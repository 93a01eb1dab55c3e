// Firefox beside Chromium: the same built page, served the same way, driven in Debian's
// firefox-esr through puppeteer-core over WebDriver BiDi (never a downloaded browser). Test files
// (`*.ff.mjs` in this folder) register cases with `test(name, fn)`; `run.mjs` runs them.
import { mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

export { assert, assertEqual, startPreview } from "../harness.mjs";
export { go } from "../builds.mjs";

/** Registered test cases, in file order. */
export const cases = [];

/**
 * Registers a Firefox case. `fn` receives `{ baseURL, newPage, downloads }`: `newPage(options)`
 * opens a page in a profile of its own (closed after the case), past the first-run welcome unless
 * `options.freshProfile` is true, `options.width` by `options.height` (1280 by 800 unless given);
 * `downloads` is the folder the browser saves downloads in.
 */
export function test(name, fn) {
  cases.push({ name, fn });
}

/**
 * Launches headless firefox-esr with a downloads folder of its own; `prefs` are further
 * preferences (a browser that blocks site data, for one).
 */
export async function launchFirefox(prefs = {}) {
  const downloads = mkdtempSync(path.join(tmpdir(), "qm-ff-downloads-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.FIREFOX_BIN || "/usr/bin/firefox-esr",
    headless: true,
    extraPrefsFirefox: {
      "browser.download.folderList": 2,
      "browser.download.dir": downloads,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      ...prefs,
    },
  });
  return { browser, downloads };
}

/**
 * Opens `url` in a new profile of `browser` (a user context: storage, workers and caches of its
 * own), logging page errors; answers the page and its context.
 */
export async function openIn(browser, url, { freshProfile = false, width = 1280, height = 800, errors } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on("pageerror", (err) => (errors ? errors.push(err.message) : console.log(`    page error: ${err.message}`)));
  await page.setViewport({ width, height });
  // Only in the page's own documents: Firefox refuses storage to the blank ones.
  if (!freshProfile) await page.evaluateOnNewDocument(() => location.protocol.startsWith("http") && localStorage.setItem("qm_has_onboarded", "true"));
  await page.goto(url);
  return { page, context };
}

/** Polls `check` (in Node) until it answers a truthy value, which it resolves with. */
export async function until(check, what, { timeout = 15_000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`still not so after ${timeout} ms: ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

/** Resolves with the name of the first finished file in `dir` matching `pattern`. */
export const downloaded = (dir, pattern) =>
  until(() => readdirSync(dir).find((name) => pattern.test(name) && !name.endsWith(".part")), `a download matching ${pattern}`);

/** Runs `fn(store, arg)` in the page against the live store (the page was opened with `devapi`). */
export const inStore = (page, fn, arg) =>
  page.evaluate((src, a) => new Function("store", "arg", `return (${src})(store, arg)`)(window.__qm_store, a), fn.toString(), arg);


/** Clicks the element matched by `selector` whose text is `text` (trimmed). */
export async function clickText(page, selector, text) {
  const handle = await page.waitForFunction(
    (s, t) => [...document.querySelectorAll(s)].find((e) => e.textContent.trim() === t && e.getClientRects().length > 0),
    {},
    selector,
    text,
  );
  await handle.asElement().click();
}
