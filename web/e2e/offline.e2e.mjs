// The offline worker in Chromium: every view opens offline after one load, a
// later build (a changed manifest) replaces the worker and its cache, and a view
// whose files cannot be fetched says so with a way to try again.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { stampWorker } from "../tools/precache.mjs";
import { assert, assertEqual, test, waitForAsync } from "./harness.mjs";

const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../dist");

const ROUTES = ["/today", "/calendar", "/home", "/notes", "/tasks", "/tags/work", "/settings", "/import", "/export", "/trash", "/dev/templates"];

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json", ".png": "image/png", ".svg": "image/svg+xml", ".woff2": "font/woff2" };

/** A static server over a folder that can be swapped, with the host page for every other path. */
async function serveBuild(root) {
  let dir = root;
  const server = createServer((req, res) => {
    const pathname = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file = path.join(dir, pathname);
    let body;
    try {
      body = readFileSync(file);
    } catch {
      file = path.join(dir, "index.html");
      body = readFileSync(file);
    }
    res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream", "cache-control": "no-cache" });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    baseURL: `http://127.0.0.1:${server.address().port}`,
    swap: (next) => (dir = next),
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

const content = (page) => page.locator("main[data-frame-content]");
const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null);
const cacheNames = (page) => page.evaluate(() => caches.keys());
const manifestName = (page) => page.evaluate(async () => (await (await fetch("/manifest.json")).json()).name);

/** Clicks a plain link to `route`, as a user would: the router takes it in place. */
async function go(page, route) {
  await page.evaluate((href) => {
    const a = Object.assign(document.createElement("a"), { href, textContent: "go", id: "e2e-link" });
    document.body.append(a);
  }, route);
  await page.click("#e2e-link");
  await page.waitForFunction((r) => location.pathname === r, route);
  await page.evaluate(() => document.getElementById("e2e-link").remove());
}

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

test("a later build with a changed manifest reaches a page that had the old one, and the old cache goes", async ({ newContext }) => {
  const work = mkdtempSync(path.join(tmpdir(), "qm-builds-"));
  const [first, second] = [path.join(work, "first"), path.join(work, "second")];
  cpSync(dist, first, { recursive: true });
  cpSync(dist, second, { recursive: true });
  const manifest = JSON.parse(readFileSync(path.join(second, "manifest.json"), "utf8"));
  writeFileSync(path.join(second, "manifest.json"), JSON.stringify({ ...manifest, name: "quillmoor next", theme_color: "#112233" }));
  // As the build makes it: the worker's source copied over, then stamped with the files.
  cpSync(path.join(dist, "../public/sw.js"), path.join(second, "sw.js"));
  const secondId = stampWorker(second);
  const server = await serveBuild(first);
  try {
    const ctx = await newContext({ baseURL: server.baseURL });
    const page = await ctx.newPage();
    await page.goto(server.baseURL + "/");
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await controlled(page);
    const [firstCache] = await cacheNames(page);
    assert(firstCache.startsWith("quillmoor-") && firstCache !== `quillmoor-${secondId}`, `first cache ${firstCache}`);
    assertEqual(await manifestName(page), "quillmoor", "first manifest");

    server.swap(second);
    // Network first: the page under the old worker already sees the new manifest.
    assertEqual(await manifestName(page), "quillmoor next", "manifest under the old worker");
    await page.reload();
    // The new worker stores the whole build before it takes over: room for a loaded machine.
    await waitForAsync(page, async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]), `quillmoor-${secondId}`, { timeout: 120_000 });
    await ctx.setOffline(true);
    assertEqual(await manifestName(page), "quillmoor next", "manifest offline from the new cache");
    await ctx.setOffline(false);
  } finally {
    await server.stop();
    rmSync(work, { recursive: true, force: true });
  }
});
