// Browser end-to-end harness: serves the built page with `vite preview` and
// drives Debian's Chromium through playwright-core. Test files register cases
// with `test(name, fn)`; `run.mjs` runs them one after another.
import { spawn } from "node:child_process";
import { readdirSync } from "node:fs";
import { createServer } from "node:net";
import { fileURLToPath, pathToFileURL } from "node:url";
import path from "node:path";
import { chromium } from "playwright-core";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

/** Flags that keep Chromium quiet on a machine without a network or a sandbox. */
export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];

/** Registered test cases, in file order. */
export const cases = [];

/**
 * Registers an end-to-end case. `fn` receives `{ browser, baseURL, newContext }`;
 * `newContext(options)` gives a fresh profile that is closed after the case, with the
 * first-run welcome marked done unless `options.freshProfile` is true.
 */
export function test(name, fn) {
  cases.push({ name, fn });
}

/**
 * Imports each test file in `folder` whose name ends in `suffix` (only those whose names hold one
 * of the command's arguments, when given) and runs the cases it adds to `registry`, one at a time.
 * `open()` gives a case its fixtures and what closes them after it. Gives the counts.
 */
export async function runFiles(folder, suffix, registry, open) {
  const filters = process.argv.slice(2);
  const files = readdirSync(folder)
    .filter((f) => f.endsWith(suffix))
    .filter((f) => filters.length === 0 || filters.some((x) => f.includes(x)))
    .sort();
  let passed = 0;
  let failed = 0;
  for (const file of files) {
    const start = registry.length;
    await import(pathToFileURL(path.join(folder, file)).href);
    for (const c of registry.slice(start)) {
      const { fixtures, close } = open();
      const began = Date.now();
      try {
        await c.fn(fixtures);
        passed++;
        console.log(`  ✓ ${file}: ${c.name} (${Date.now() - began} ms)`);
      } catch (err) {
        failed++;
        console.log(`  ✗ ${file}: ${c.name}\n    ${String(err?.stack ?? err).split("\n").join("\n    ")}`);
      } finally {
        await close();
      }
    }
  }
  return { passed, failed };
}

/**
 * A note or task as the database holds it: with the index keys the store writes beside the
 * booleans on every save (see `src/core/index-keys.ts`); any other record as it is.
 */
export function storedForm(store, record) {
  const time = (value) => {
    const t = value == null ? NaN : new Date(value).getTime();
    return Number.isNaN(t) ? -Infinity : t;
  };
  const stored = { ...record };
  if (store === "notes") {
    if (record.archived === true) stored.archivedAt = time(record.updatedAt);
    else {
      if (record.pinned === true) stored.pinnedAt = time(record.updatedAt);
      if (Array.isArray(record.tagIds) && record.tagIds.length > 0) stored.taggedAt = time(record.updatedAt);
      // The calendar reads a creation time as a date or its text, never a number.
      if (!record.dailyDate) stored.calendarAt = typeof record.createdAt === "number" ? -Infinity : time(record.createdAt);
    }
  } else if (store === "tasks") {
    if (record.completed === true) stored.doneAt = time(record.completedAt ?? record.updatedAt);
    else {
      const order = Number.isNaN(Number(record.sortOrder)) ? Infinity : Number(record.sortOrder);
      if (!record.dueDate) stored.undatedOrder = order;
      if (record.dueDate != null) {
        stored.openDue = time(record.dueDate);
        stored.dueOrder = order;
      }
    }
  }
  return stored;
}

/**
 * Writes `records` straight into the store `store` of the page's database (the page has made it),
 * in one transaction: thousands of records at once, as a long-used library holds them.
 */
export function putRecords(page, store, records) {
  records = records.map((record) => storedForm(store, record));
  return page.evaluate(
    ([name, list]) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("quillmoor");
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction(name, "readwrite");
          for (const record of list) tx.objectStore(name).put(record);
          tx.oncomplete = () => (db.close(), resolve());
          tx.onabort = () => reject(tx.error);
        };
        open.onerror = () => reject(open.error);
      }),
    [store, records],
  );
}

/** Throws with both values when they differ (deep comparison through JSON). */
export function assertEqual(actual, expected, what = "value") {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

/** Throws with the message when the condition is false. */
export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/** Starts `vite preview` on a free port over `web/dist`; resolves with its base URL and a stop function. */
export async function startPreview() {
  const port = await freePort();
  // Run vite's own script through node so the process we stop is the server itself.
  const child = spawn(
    process.execPath,
    [path.join(webDir, "node_modules/vite/bin/vite.js"), "preview", "--host", "127.0.0.1", "--port", String(port), "--strictPort", "--bypass-lock"],
    { cwd: webDir, stdio: ["ignore", "pipe", "pipe"] },
  );
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const baseURL = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 20_000;
  for (;;) {
    try {
      const res = await fetch(baseURL + "/");
      if (res.ok) break;
    } catch {
      /* not up yet */
    }
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill("SIGKILL");
      throw new Error(`vite preview did not start:\n${output}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    baseURL,
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once("exit", () => resolve());
        child.kill("SIGTERM");
      }),
  };
}

/** Launches headless Chromium from the Debian package; never a downloaded browser. */
export async function launchChromium() {
  const executablePath = process.env.CHROMIUM_BIN || "/usr/bin/chromium";
  return chromium.launch({ executablePath, args: CHROMIUM_ARGS, headless: true });
}

/**
 * Polls `fn` in the page until it resolves to a truthy value. Unlike `page.waitForFunction`,
 * it awaits a promise the function returns (a pending promise is itself truthy there).
 */
export async function waitForAsync(page, fn, arg, { timeout = 10_000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waitForAsync: still false after ${timeout} ms: ${fn}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

/** Whether the element under the centre of every element matching `selector` belongs to `layer`. */
export const coveredBy = (page, layer, selector) =>
  page.evaluate(
    ([l, s]) => {
      const targets = [...document.querySelectorAll(s)].filter((e) => e.getBoundingClientRect().width > 0);
      return (
        targets.length > 0 &&
        targets.every((e) => {
          const r = e.getBoundingClientRect();
          return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.closest(l) != null;
        })
      );
    },
    [layer, selector],
  );

/**
 * Opens `path` in a new page of a new profile (`options` as for `newContext`, 1200 by 800 unless
 * given), logging page errors; with `devapi` in the address, resolves once the store's console
 * interface is there.
 */
export async function openPage(newContext, path, options = {}) {
  const ctx = await newContext({ viewport: { width: 1200, height: 800 }, ...options });
  const page = await ctx.newPage();
  page.on("pageerror", (err) => console.log(`    page error: ${err.message}`));
  await page.goto(path);
  if (path.includes("devapi")) await page.waitForFunction(() => window.__qm_store !== undefined);
  return page;
}
