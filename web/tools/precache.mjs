// Build step: writes into the built service worker the list of every file of
// the build with its content hash, and a cache name made from that list. A new
// build is therefore a new worker (its bytes differ) with a cache of its own.
// Plain JavaScript so the browser tests can stamp a changed build the same way.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

/** The line of the worker's source that the build replaces. */
export const BUILD_PLACEHOLDER = 'const BUILD = { id: "unbuilt", files: [] };';

/** The worker's own file, which never lists itself. */
const WORKER_FILE = "sw.js";

function listFiles(dir, prefix = "") {
  return readdirSync(dir, { withFileTypes: true })
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
    .flatMap((entry) => {
      const relative = prefix + entry.name;
      return entry.isDirectory() ? listFiles(path.join(dir, entry.name), relative + "/") : [relative];
    });
}

/**
 * Every file under `distDir` but the worker, as the address the page asks for ("/" for the host
 * page) with a subresource-integrity hash of its bytes.
 */
export function precacheList(distDir) {
  return listFiles(distDir)
    .filter((file) => file !== WORKER_FILE)
    .map((file) => ({
      url: file === "index.html" ? "/" : "/" + file,
      integrity: "sha256-" + createHash("sha256").update(readFileSync(path.join(distDir, file))).digest("base64"),
    }));
}

/** The id of a build with `files`: it changes whenever a file is added, removed or changed. */
export function buildId(files) {
  return createHash("sha256").update(JSON.stringify(files)).digest("hex").slice(0, 16);
}

/** `source` with its placeholder replaced by `files` and their build id. */
export function stampWorkerSource(source, files) {
  if (!source.includes(BUILD_PLACEHOLDER)) throw new Error(`The service worker has no line ${JSON.stringify(BUILD_PLACEHOLDER)} to fill in`);
  return source.replace(BUILD_PLACEHOLDER, () => `const BUILD = ${JSON.stringify({ id: buildId(files), files })};`);
}

/** Stamps `distDir/sw.js` with the files of `distDir`; answers the build's id. */
export function stampWorker(distDir) {
  const workerPath = path.join(distDir, WORKER_FILE);
  const files = precacheList(distDir);
  writeFileSync(workerPath, stampWorkerSource(readFileSync(workerPath, "utf8"), files));
  return buildId(files);
}
