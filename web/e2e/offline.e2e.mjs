// The offline worker in Chromium: every view opens offline after one load, a
// later build (a changed manifest) replaces the worker and its cache once no page
// of the old worker is left, and a view whose files cannot be fetched says so
// with a way to try again.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { assert, assertEqual, test, waitForAsync } from "./harness.mjs";
import { DIST as dist, go, restampWorker, serveBuild } from "./builds.mjs";

const ROUTES = ["/today", "/calendar", "/home", "/notes", "/tasks", "/tags/work", "/settings", "/import", "/export", "/trash", "/dev/templates"];

const content = (page) => page.locator("main[data-frame-content]");
const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null);
const cacheNames = (page) => page.evaluate(() => caches.keys());
const manifestName = (page) => page.evaluate(async () => (await (await fetch("/manifest.json")).json()).name);

/** Waits until the content area holds a view (not the failure notice); answers its text. */
async function viewShown(page, route) {
  await page.waitForFunction(() => {
    const main = document.querySelector("main[data-frame-content]");
    return main?.querySelector('[data-testid="view-failed"]') || main?.innerText.trim().length > 0;
  });
  assertEqual(await content(page).locator('[data-testid="view-failed"]').count(), 0, `${route} failed to load`);
}

test("after one load every route opens offline, each for the first time", async ({ newContext }) => {
  const ctx = await newContext();
  const page = await ctx.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto("/?devapi");
  await page.waitForFunction(() => window.__qm !== undefined);
  const id = await page.evaluate(async () => (await window.__qm.createNote("Offline note")).id);
  await controlled(page);
  await ctx.setOffline(true);
  for (const route of [...ROUTES, `/notes/${id}`]) {
    await go(page, route);
    await viewShown(page, route);
  }
  assert((await content(page).innerText()).includes("Offline note"), "the note page shows the note offline");
  // A reload offline comes up from the stored host page, on a deep address never loaded before.
  await page.goto("/calendar?view=day");
  await viewShown(page, "/calendar reloaded");
  assertEqual(errors, [], "page errors");
  await ctx.setOffline(false);
});

test("offline without the worker, a view that cannot load says so, and Try again loads it once back online", async ({ newContext }) => {
  const ctx = await newContext();
  await ctx.route("**/sw.js", (route) => route.abort());
  const page = await ctx.newPage();
  await page.goto("/");
  await viewShown(page, "/");
  await ctx.setOffline(true);
  await go(page, "/export");
  const failed = content(page).locator('[data-testid="view-failed"]');
  await failed.waitFor();
  assert((await failed.innerText()).includes("could not be loaded"), await failed.innerText());
  await ctx.setOffline(false);
  await failed.getByRole("button", { name: "Try again" }).click();
  await viewShown(page, "/export after Try again");
  // The frame stayed usable meanwhile: another route shows its own view.
  await go(page, "/tasks");
  await viewShown(page, "/tasks");
});

test("a later build with a changed manifest reaches a page that had the old one, and the old cache goes with the last page of the old worker", async ({ newContext }) => {
  const work = mkdtempSync(path.join(tmpdir(), "qm-builds-"));
  const [first, second] = [path.join(work, "first"), path.join(work, "second")];
  cpSync(dist, first, { recursive: true });
  cpSync(dist, second, { recursive: true });
  const manifest = JSON.parse(readFileSync(path.join(second, "manifest.json"), "utf8"));
  writeFileSync(path.join(second, "manifest.json"), JSON.stringify({ ...manifest, name: "quillmoor next", theme_color: "#112233" }));
  const secondId = restampWorker(second);
  const server = await serveBuild(first);
  try {
    const ctx = await newContext({ baseURL: server.baseURL });
    let page = await ctx.newPage();
    await page.goto(server.baseURL + "/");
    await controlled(page);
    const [firstCache] = await cacheNames(page);
    assert(firstCache.startsWith("quillmoor-") && firstCache !== `quillmoor-${secondId}`, `first cache ${firstCache}`);
    assertEqual(await manifestName(page), "quillmoor", "first manifest");

    server.swap(second);
    // Network first: the page under the old worker already sees the new manifest.
    assertEqual(await manifestName(page), "quillmoor next", "manifest under the old worker");
    await page.reload();
    // The new worker stores the whole build beside the old one, then waits: room for a loaded machine.
    await waitForAsync(page, async () => (await navigator.serviceWorker.getRegistration())?.waiting != null, undefined, { timeout: 120_000 });
    assertEqual(await cacheNames(page), [firstCache, `quillmoor-${secondId}`], "caches while the new worker waits");
    await ctx.setOffline(true);
    assertEqual(await manifestName(page), "quillmoor next", "manifest offline, from the newest build");
    await ctx.setOffline(false);

    // The last page of the old worker goes; the next one opens under the new worker alone.
    await page.close();
    page = await ctx.newPage();
    await page.goto(server.baseURL + "/");
    await waitForAsync(page, async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]), `quillmoor-${secondId}`, { timeout: 120_000 });
  } finally {
    await server.stop();
    rmSync(work, { recursive: true, force: true });
  }
});
