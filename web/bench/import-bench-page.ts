// Runs inside Chromium for import-bench.mjs: imports a generated vault into a fresh database and
// times parsing and storing. Exposes `window.runImportBench`.
import { IndexedDbProvider } from "../src/core/indexeddb-provider";
import type { DataProvider } from "../src/core/provider";
import { DB_NAME } from "../src/core/schema";
import { seededRandom } from "../src/test-kit/seeded-random";
import { parseImport } from "../src/views/import/formats/parsers";
import type { ImportFile } from "../src/views/import/formats/import-types";
import { storeImport } from "../src/views/import/run-import";

const NOTE_BYTES = 2048;
const TAGS = 200;
const FOLDERS = 100;

function deleteDb(): Promise<void> {
  return new Promise((resolve, reject) => {
    const r = indexedDB.deleteDatabase(DB_NAME);
    r.onsuccess = () => resolve();
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error("delete blocked"));
  });
}

/** A vault of `count` notes of about 2 KB, spread over 100 folders, each with two of 200 tags and a link. */
function vault(count: number): ImportFile[] {
  const r = seededRandom(11);
  const folders = Array.from({ length: FOLDERS }, (_, i) => (i < 10 ? `Area ${i}` : `Area ${i % 10}/Topic ${i}`));
  return Array.from({ length: count }, (_, i) => {
    const words: string[] = [`# Note ${i}`, `Links to [[Note ${Math.floor(r() * count)}]].`];
    words.push(`#tag${Math.floor(r() * TAGS)} #tag${Math.floor(r() * TAGS)}`);
    while (words.join(" ").length < NOTE_BYTES) words.push(`word${Math.floor(r() * 5000)}`);
    const text = `${words.slice(0, 3).join("\n")}\n${words.slice(3).join(" ")}`;
    const file = `Vault/${folders[i % FOLDERS]}/note-${i}.md`;
    return { name: `note-${i}.md`, webkitRelativePath: file, text: () => Promise.resolve(text) };
  });
}

/** Counts the store's calls: every write is a transaction of its own. */
function counting(provider: DataProvider): { provider: DataProvider; calls: () => number } {
  let calls = 0;
  const proxy = new Proxy(provider, {
    get(target, key, receiver) {
      const value = Reflect.get(target, key, receiver) as unknown;
      if (typeof value !== "function") return value;
      return (...args: unknown[]) => {
        calls++;
        return (value as (...a: unknown[]) => unknown).apply(target, args);
      };
    },
  });
  return { provider: proxy, calls: () => calls };
}

async function runImportBench(count: number) {
  await deleteDb();
  const store = new IndexedDbProvider();
  await store.init();
  const files = vault(count);
  const t0 = performance.now();
  const parsed = await parseImport("obsidian", files, { extractTags: true });
  const t1 = performance.now();
  const { provider, calls } = counting(store);
  const created = await storeImport(provider, parsed, { extractTags: true, preserveFolders: true });
  const t2 = performance.now();
  await store.close();
  return { parseMs: Math.round(t1 - t0), storeMs: Math.round(t2 - t1), totalMs: Math.round(t2 - t0), storeCalls: calls(), ...created };
}

(window as unknown as { runImportBench: typeof runImportBench }).runImportBench = runImportBench;
