// Runs inside Chromium for store-bench.mjs: fills a store and times the
// operations views depend on. Exposes `window.runStoreBench`.
import { buildNote, buildTask } from "../src/core/build";
import { IndexedDbProvider } from "../src/core/indexeddb-provider";
import { MemoryProvider } from "../src/core/memory-provider";
import type { DataProvider } from "../src/core/provider";
import { DB_NAME } from "../src/core/schema";
import { seededRandom } from "../src/test-kit/seeded-random";

const WORDS_PER_NOTE = 300;
const VOCABULARY = Array.from({ length: 3000 }, (_, i) => "w" + i.toString(36) + "ord");
const COMMON = "the";
const RARE = "zyzzyvaquill";

function content(r: () => number, rare: boolean): string {
  const words: string[] = [];
  for (let i = 0; i < WORDS_PER_NOTE; i++) {
    // Roughly Zipf: small indexes much more often; "the" about every 15 words.
    words.push(r() < 0.07 ? COMMON : VOCABULARY[Math.floor(VOCABULARY.length * r() * r() * r())]);
  }
  if (rare) words[150] = RARE;
  return words.join(" ");
}

function deleteDb(): Promise<void> {
  return new Promise((resolve, reject) => {
    const r = indexedDB.deleteDatabase(DB_NAME);
    r.onsuccess = () => resolve();
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error("delete blocked"));
  });
}

async function fill(p: DataProvider, notes: number, tasks: number): Promise<void> {
  const r = seededRandom(42);
  const now = Date.now();
  const noteRecords = Array.from({ length: notes }, (_, i) => {
    const n = buildNote({ title: `Note ${i}`, content: content(r, i === Math.floor(notes / 2)), dailyDate: i < 400 ? `2024-${String(1 + (i % 12)).padStart(2, "0")}-${String(1 + (i % 28)).padStart(2, "0")}` : null }, new Date(now - i * 60_000));
    return n;
  });
  const taskRecords = Array.from({ length: tasks }, (_, i) => buildTask({ title: `Task ${i} ${VOCABULARY[i % 50]}`, description: "a task" }, i, new Date(now - i * 1000)));
  if (p instanceof IndexedDbProvider) {
    const tx = p.getDb().transaction(["notes", "tasks"], "readwrite");
    for (const n of noteRecords) tx.objectStore("notes").put(n);
    for (const t of taskRecords) tx.objectStore("tasks").put(t);
    await new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
  } else {
    for (const n of noteRecords) await p.createNote({ title: n.title, content: n.content, dailyDate: n.dailyDate });
    for (const t of taskRecords) await p.createTask({ title: t.title, description: t.description });
  }
}

async function time(runs: number, fn: () => Promise<unknown>): Promise<number> {
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await fn();
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  return Math.round(samples[Math.floor(samples.length / 2)] * 100) / 100;
}

/** Figures in milliseconds (medians) for one provider kind and store size. */
async function runStoreBench(kind: "indexeddb" | "memory", notes: number, tasks: number): Promise<Record<string, number>> {
  let p: DataProvider = kind === "indexeddb" ? new IndexedDbProvider() : new MemoryProvider();
  if (kind === "indexeddb") await deleteDb();
  await p.init();
  await fill(p, notes, tasks);
  const figures: Record<string, number> = {};
  if (kind === "indexeddb") {
    figures.open = await time(3, async () => {
      await p.close();
      p = new IndexedDbProvider();
      await p.init();
    });
    // The first list after opening reads the whole store out of IndexedDB.
    figures.firstListAfterOpen = await time(1, () => p.getNotes());
  }
  const readRuns = notes > 20_000 ? 3 : 7;
  figures.getNotesByUpdate = await time(readRuns, () => p.getNotes({ sortBy: "updated", sortOrder: "desc" }));
  figures.searchCommon = await time(readRuns, () => p.search(COMMON));
  figures.searchRare = await time(readRuns, async () => {
    const hits = await p.search(RARE);
    if (hits.length !== 1) throw new Error(`rare word found ${hits.length} times`);
  });
  figures.getDailyNote = await time(21, () => p.getDailyNote("2024-03-03"));
  const target = (await p.getNotes({ limit: 1 }))[0];
  figures.createNote = await time(21, () => p.createNote({ title: "bench", content: content(seededRandom(7), false) }));
  let i = 0;
  figures.updateNote = await time(21, () => p.updateNote(target.id, { content: target.content + " edit " + i++ }));
  await p.close();
  if (kind === "indexeddb") await deleteDb();
  return figures;
}

(window as unknown as { runStoreBench: typeof runStoreBench }).runStoreBench = runStoreBench;
