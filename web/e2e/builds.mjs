// Builds side by side for the tests of the offline worker and of a deploy: a static server
// whose folder can be swapped at the same address, a second build made from the first, and
// moving between views in place, as a page that must not reload does.
import { cpSync, readdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { BUILD_PLACEHOLDER, stampWorker } from "../tools/precache.mjs";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

/** The built page the tests run. */
export const DIST = path.join(webDir, "dist");

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".json": "application/json", ".png": "image/png", ".svg": "image/svg+xml", ".woff2": "font/woff2" };

/** A static server over a folder that can be swapped, with the host page for every other path. */
export async function serveBuild(root) {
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

/**
 * Stamps `dir`'s own service worker again with the files `dir` now holds, as the build would
 * have (the same worker code, the list of this build); answers the build's id.
 */
export function restampWorker(dir) {
  const worker = path.join(dir, "sw.js");
  writeFileSync(worker, readFileSync(worker, "utf8").replace(/^const BUILD = .*;$/m, () => BUILD_PLACEHOLDER));
  return stampWorker(dir);
}

/**
 * Copies the build `from` to `to` as the next deploy of a change that reaches every module: each
 * file under `assets/` gets another name, and every reference to it follows. The old names are
 * gone from the new build, as they are from a server after a deploy.
 */
export function renamedBuild(from, to) {
  cpSync(from, to, { recursive: true });
  const assets = path.join(to, "assets");
  const names = readdirSync(assets).sort((a, b) => b.length - a.length);
  const renamed = (name) => name.replace(/(\.[a-z0-9]+)$/, "n$1");
  const text = (dir) =>
    readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
      e.isDirectory() ? text(path.join(dir, e.name)) : /\.(js|css|html|json)$/.test(e.name) ? [path.join(dir, e.name)] : [],
    );
  for (const file of text(to)) {
    let source = readFileSync(file, "utf8");
    for (const name of names) source = source.replaceAll(name, renamed(name));
    writeFileSync(file, source);
  }
  for (const name of names) renameSync(path.join(assets, name), path.join(assets, renamed(name)));
  return restampWorker(to);
}

/**
 * Clicks a plain link to `route`, as a user would: the router takes it in place, without a load.
 * For a page of playwright-core or puppeteer-core alike: the wait takes no argument, as the two
 * pass arguments differently.
 */
export async function go(page, route) {
  await page.evaluate((href) => {
    const a = Object.assign(document.createElement("a"), { href, textContent: "go", id: "e2e-link" });
    a.dataset.route = href;
    document.body.append(a);
  }, route);
  await page.click("#e2e-link");
  await page.waitForFunction(() => location.pathname === document.getElementById("e2e-link")?.dataset.route);
  await page.evaluate(() => document.getElementById("e2e-link").remove());
}
