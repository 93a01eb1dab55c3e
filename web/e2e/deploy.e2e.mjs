// An open tab across a deploy, in Chromium: the server switches to the next build (every module
// renamed) at the same address while a page of the first build stays open and another page loads
// the new one. The open page keeps working on its own build, every view included, and nothing
// typed in it is lost; a page that cannot go on (no worker held its files) offers the new version.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { assert, assertEqual, test, waitForAsync } from "./harness.mjs";
import { DIST, go, renamedBuild, serveBuild } from "./builds.mjs";

const ROUTES = ["/calendar", "/home", "/notes", "/tasks", "/tags/personal", "/settings", "/import", "/export", "/trash", "/dev/templates", "/today"];

/** The main script the host page of `dir` loads: it names the build. */
const entryOf = (dir) => readFileSync(path.join(dir, "index.html"), "utf8").match(/<script type="module"[^>]*src="([^"]+)"/)[1];
const pageEntry = (page) => page.evaluate(() => document.querySelector('script[type="module"][src]').getAttribute("src"));

/** Waits until the content area holds a view, a failure, or the new version's offer; answers which. */
async function outcome(page) {
  const handle = await page.waitForFunction(() => {
    const main = document.querySelector("main[data-frame-content]");
    if (main?.querySelector('[data-testid="new-version"]')) return "new-version";
    if (main?.querySelector('[data-testid="view-failed"]')) return "failed";
    return main?.innerText.trim().length > 0 ? "view" : null;
  });
  return handle.jsonValue();
}

/** Types `text` at the end of Today's journal. */
async function typeInJournal(page, text) {
  await page.waitForFunction(() => document.querySelector('[data-testid="today"] .cm-content')?.innerText.includes("Morning"));
  await page.click('[data-testid="today"] .cm-content');
  await page.keyboard.press("Control+End");
  await page.keyboard.type(text);
}

/** The journal's stored text, read straight from the page's database. */
const storedJournal = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("quillmoor");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const all = db.transaction("notes").objectStore("notes").getAll();
          all.onsuccess = () => (db.close(), resolve(all.result.filter((n) => n.dailyDate).map((n) => n.content).join("\n")));
          all.onerror = () => reject(all.error);
        };
      }),
  );

/** Polls `check` until it answers true. */
async function until(check, what, timeout = 10_000) {
  const deadline = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`never true: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Two builds in a fresh folder and a server on the first; `fn` runs with them, everything is removed after. */
async function withTwoBuilds(fn) {
  const work = mkdtempSync(path.join(tmpdir(), "qm-deploy-"));
  const first = DIST;
  const second = path.join(work, "second");
  renamedBuild(first, second);
  const server = await serveBuild(first);
  try {
    await fn({ server, first, second });
  } finally {
    await server.stop();
    rmSync(work, { recursive: true, force: true });
  }
}

test("a tab open across a deploy opens every view of its own build, and keeps what was typed before and after", async ({ newContext }) => {
  await withTwoBuilds(async ({ server, first, second }) => {
    const ctx = await newContext({ baseURL: server.baseURL, viewport: { width: 1280, height: 800 } });
    const open = await ctx.newPage();
    const errors = [];
    open.on("pageerror", (e) => errors.push(String(e)));
    await open.goto("/");
    await open.waitForFunction(() => navigator.serviceWorker.controller !== null);
    assertEqual(await pageEntry(open), entryOf(first), "the open page's build");
    await typeInJournal(open, "\nWritten before the deploy");
    const [firstCache] = await open.evaluate(() => caches.keys());

    server.swap(second);
    const fresh = await ctx.newPage();
    await fresh.goto("/");
    assertEqual(await pageEntry(fresh), entryOf(second), "the new page's build");
    await fresh.waitForSelector('[data-testid="today"]');
    // The new build's worker has stored its build (room for a loaded machine): beside the old
    // one, which keeps the open page, or in its place.
    await waitForAsync(
      fresh,
      async (old) => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration?.installing === null && (registration.waiting !== null || !(await caches.keys()).includes(old));
      },
      firstCache,
      { timeout: 120_000 },
    );

    const outcomes = {};
    for (const route of ROUTES) {
      await go(open, route);
      outcomes[route] = await outcome(open);
    }
    assertEqual(outcomes, Object.fromEntries(ROUTES.map((r) => [r, "view"])), "what each route shows in the open page");
    assertEqual(await pageEntry(open), entryOf(first), "the open page still runs its own build");
    await typeInJournal(open, "\nWritten after the deploy");
    await go(open, "/notes");
    const both = (text) => text.includes("Written before the deploy") && text.includes("Written after the deploy");
    await until(async () => both(await storedJournal(open)), "the journal holds both lines");
    // The new build's page reads the same journal.
    await fresh.reload();
    await fresh.waitForSelector('[data-testid="today"] .cm-content');
    assert(both(await storedJournal(fresh)), "the new build's page reads both lines");
    assertEqual(errors, [], "page errors in the open page");
  });
});

test("a page that cannot go on with its build offers the new version, and its Reload keeps what was typed", async ({ newContext }) => {
  await withTwoBuilds(async ({ server, second }) => {
    const ctx = await newContext({ baseURL: server.baseURL, viewport: { width: 1280, height: 800 } });
    // No worker holds this page's files: only the server had them.
    await ctx.route("**/sw.js", (route) => route.abort());
    const page = await ctx.newPage();
    await page.goto("/");
    await typeInJournal(page, "\nTyped just before the deploy");
    server.swap(second);
    // Leaving Today at once, before its auto-save.
    await go(page, "/tasks");
    assertEqual(await outcome(page), "new-version", "what /tasks shows after the deploy");
    const offer = page.getByTestId("new-version");
    assert((await offer.innerText()).includes("A new version of quillmoor is ready"), await offer.innerText());
    await offer.getByRole("button", { name: "Reload" }).click();
    await page.waitForFunction((entry) => document.querySelector('script[type="module"][src]')?.getAttribute("src") === entry, entryOf(second));
    await page.waitForSelector('[data-testid="tasks-view"]');
    await until(async () => (await storedJournal(page)).includes("Typed just before the deploy"), "the journal keeps the typed line");
  });
});
