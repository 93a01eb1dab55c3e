// Upgrading a database left by an older version, in real Chromium, over many
// fresh profiles: the start must never report a blocked upgrade that nothing
// blocks, and the bookkeeping must be written every time.
import { test, assert, assertEqual } from "./harness.mjs";

// The stores each older schema version had (kept apart from the current schema code).
const OLD_SCHEMAS = {
  1: [
    ["notes", ["folderId", "updatedAt", "createdAt", "pinned", "archived", "dailyDate"]],
    ["tasks", ["completed", "priority", "dueDate", "parentId", "sortOrder"]],
    ["tags", []],
    ["folders", ["parentId", "sortOrder"]],
    ["links", []],
  ],
  2: [
    ["noteTemplates", ["builtIn", "sortOrder"]],
    ["taskTemplates", ["builtIn", "sortOrder"]],
    ["workflowTemplates", ["builtIn", "sortOrder"]],
  ],
  3: [["events", ["startTime", "endTime", "allDay"]]],
  4: [
    ["_meta", []],
    ["_settings", []],
  ],
  5: [["activity", ["type", "timestamp"]]],
};

/** Builds the database at `version` with one old note and one in the Trash, in the page. */
function buildOld({ version, schemas }) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("quillmoor", version);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (let v = 1; v <= version; v++) {
        for (const [name, indexes] of schemas[v] ?? []) {
          const store = db.createObjectStore(name, { keyPath: name.startsWith("_") ? "key" : "id" });
          for (const index of indexes) store.createIndex(index, index);
        }
      }
      request.transaction.objectStore("notes").put({
        id: "a00000000000400000001", title: "Old note", content: "kept words here", format: "markdown", folderId: null, tagIds: [],
        pinned: false, archived: false, wordCount: 3, dailyDate: null, createdAt: "2024-01-02T03:04:05.000Z", updatedAt: "2024-01-03T00:00:00.000Z",
      });
      request.transaction.objectStore("notes").put({
        id: "a00000000000400000002", title: "Old trash", content: "", format: "markdown", folderId: null, tagIds: [],
        pinned: true, archived: true, wordCount: 0, dailyDate: null, createdAt: "2024-01-02T03:04:05.000Z", updatedAt: "2024-01-04T00:00:00.000Z",
      });
    };
    request.onsuccess = () => {
      request.result.close();
      resolve();
    };
    request.onerror = () => reject(request.error);
  });
}

function readMeta() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("quillmoor");
    request.onsuccess = () => {
      const db = request.result;
      const read = db.transaction("_meta").objectStore("_meta").getAll();
      read.onsuccess = () => {
        db.close();
        resolve({ version: db.version, meta: read.result.map((r) => [r.key, r.key === "schema_version" ? r.upgradedFrom : r.entries.length]) });
      };
      read.onerror = () => reject(read.error);
    };
    request.onerror = () => reject(request.error);
  });
}

const PROFILES_PER_VERSION = 8;

test("upgrades from versions 1, 3, 4 and 5 start cleanly and keep their bookkeeping in every fresh profile", async ({ newContext }) => {
  const failures = [];
  for (const version of [1, 3, 4, 5]) {
    for (let run = 0; run < PROFILES_PER_VERSION; run++) {
      const ctx = await newContext();
      const page = await ctx.newPage();
      // Any file of the origin will do to build the old database before the app runs.
      await page.goto("/manifest.json");
      await page.evaluate(buildOld, { version, schemas: OLD_SCHEMAS });
      await page.goto("/?devapi");
      await page.waitForFunction(() => typeof window.__qm?.listNotes === "function" || /database/i.test(document.body.innerText), null, { timeout: 30_000 });
      const started = await page.evaluate(() => typeof window.__qm?.listNotes === "function");
      if (!started) failures.push(`v${version} run ${run}: ${(await page.innerText("body")).slice(0, 200)}`);
      else {
        const titles = await page.evaluate(async () => (await window.__qm.listNotes()).map((n) => n.title));
        assert(titles.includes("Old note"), `v${version} run ${run}: old note missing (${titles})`);
        // The Trash reads through the index the upgrade filled.
        const trash = await page.evaluate(async () => (await window.__qm_store.getArchivedNotes()).map((n) => n.title));
        assertEqual(trash, ["Old trash"], `v${version} run ${run} Trash`);
        const meta = await page.evaluate(readMeta);
        const sorted = [...meta.meta].sort();
        assertEqual({ version: meta.version, meta: sorted }, { version: 10, meta: [["migration_history", 1], ["schema_version", version]] }, `v${version} run ${run} bookkeeping`);
      }
      await ctx.close();
    }
  }
  assertEqual(failures, [], "failed starts");
});
