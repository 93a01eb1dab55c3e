// Random sequences of writes against both providers, compared after every step.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import { freshIndexedDb } from "./__fixtures__/providers";
import { MemoryProvider } from "./memory-provider";
import type { DataProvider } from "./provider";
import type { Note, SearchResult, Task } from "./records";

const SEEDS = Array.from({ length: 12 }, (_, i) => i + 1);
const STEPS = 60;
const WORDS = ["alpha", "beta", "gamma", "Delta", "  ", "\n", "ünï", "alpha beta"];

interface Pair {
  mem: DataProvider;
  idb: DataProvider;
  /** Logical record name to each provider's id. */
  notes: { mem: string; idb: string }[];
  tasks: { mem: string; idb: string }[];
  folders: { mem: string; idb: string }[];
}

/** Runs one operation on both; they must succeed alike or fail with the same message (ids aside). */
async function both<T>(pair: Pair, run: (p: DataProvider, side: "mem" | "idb") => Promise<T>): Promise<[T, T]> {
  const outcome = async (side: "mem" | "idb") => {
    try {
      return { value: await run(pair[side], side), failure: null };
    } catch (error) {
      return { value: undefined as T, failure: String((error as Error).message).replace(/[0-9a-f]{21}/g, "<id>") };
    }
  };
  const [a, b] = [await outcome("mem"), await outcome("idb")];
  expect(b.failure).toBe(a.failure);
  return [a.value, b.value];
}

async function step(pair: Pair, random: () => number, log: string[]): Promise<void> {
  const pick = <T,>(items: T[]) => items[Math.floor(random() * items.length)];
  const text = () => Array.from({ length: Math.floor(random() * 5) }, () => pick(WORDS)).join(" ");
  const roll = random();
  const note = pair.notes.length ? pick(pair.notes) : null;
  const task = pair.tasks.length ? pick(pair.tasks) : null;
  if (roll < 0.2 || !note) {
    const input = { title: text(), content: text(), tagIds: random() < 0.5 ? ["t1"] : [] };
    log.push(`createNote ${JSON.stringify(input)}`);
    const [a, b] = await both(pair, (p) => p.createNote(input));
    pair.notes.push({ mem: a.id, idb: b.id });
  } else if (roll < 0.4) {
    const patch = random() < 0.5 ? { content: text() } : random() < 0.5 ? { title: text(), pinned: random() < 0.5 } : { tagIds: [pick(["t1", "t2"])] };
    log.push(`updateNote ${JSON.stringify(patch)}`);
    await both(pair, (p, side) => p.updateNote(note[side], patch));
  } else if (roll < 0.5) {
    log.push("deleteNote");
    await both(pair, (p, side) => p.deleteNote(note[side]));
  } else if (roll < 0.6) {
    log.push("archive");
    await both(pair, (p, side) => p.updateNote(note[side], { archived: true }));
  } else if (roll < 0.68) {
    log.push("restore");
    await both(pair, (p, side) => p.updateNote(note[side], { archived: false }));
  } else if (roll < 0.8 || !task) {
    const input = { title: text(), description: text(), priority: 1 + Math.floor(random() * 4) };
    log.push(`createTask ${JSON.stringify(input)}`);
    const [a, b] = await both(pair, (p) => p.createTask(input));
    pair.tasks.push({ mem: a.id, idb: b.id });
  } else if (roll < 0.92) {
    const patch = { completed: random() < 0.6 };
    log.push(`updateTask ${JSON.stringify(patch)}`);
    await both(pair, (p, side) => p.updateTask(task[side], patch));
  } else {
    log.push("deleteTask");
    await both(pair, (p, side) => p.deleteTask(task[side]));
  }
}

/** One random folder write: create, rename, move (refused alike when it would make a loop) or delete. */
async function folderStep(pair: Pair, random: () => number, log: string[]): Promise<void> {
  const pick = <T,>(items: T[]) => items[Math.floor(random() * items.length)];
  const folder = pair.folders.length ? pick(pair.folders) : null;
  const parent = pair.folders.length && random() < 0.7 ? pick(pair.folders) : null;
  const roll = random();
  if (roll < 0.3 || !folder) {
    log.push(`createFolder under ${parent ? pair.folders.indexOf(parent) : "top"}`);
    const [a, b] = await both(pair, (p, side) => p.createFolder(`f${pair.folders.length}`, parent ? parent[side] : null));
    pair.folders.push({ mem: a.id, idb: b.id });
  } else if (roll < 0.45) {
    const name = `r${Math.floor(random() * 9)}`;
    log.push(`rename ${pair.folders.indexOf(folder)} to ${name}`);
    await both(pair, (p, side) => p.updateFolder(folder[side], { name }));
  } else if (roll < 0.9) {
    log.push(`move ${pair.folders.indexOf(folder)} under ${parent ? pair.folders.indexOf(parent) : "top"}`);
    await both(pair, (p, side) => p.updateFolder(folder[side], { parentId: parent ? parent[side] : null }));
  } else {
    log.push(`deleteFolder ${pair.folders.indexOf(folder)}`);
    await both(pair, (p, side) => p.deleteFolder(folder[side]));
    pair.folders.splice(pair.folders.indexOf(folder), 1);
  }
}

/** The folders with provider ids replaced by logical names; throws when a parent chain loops. */
async function folderView(pair: Pair, side: "mem" | "idb") {
  const name = new Map(pair.folders.map((f, i) => [f[side], `f${i}`] as const));
  const folders = await pair[side].getFolders();
  const parentOf = new Map(folders.map((f) => [f.id, f.parentId]));
  for (const f of folders) {
    const seen = new Set<string>();
    for (let at: string | null = f.id; at !== null; at = parentOf.get(at) ?? null) {
      if (seen.has(at)) throw new Error(`folder ${name.get(f.id)} sits below itself`);
      seen.add(at);
    }
  }
  return folders.map((f) => ({ ...f, id: name.get(f.id), parentId: f.parentId === null ? null : (name.get(f.parentId) ?? "deleted") }));
}

/** Everything a view can see, with provider ids replaced by logical names. */
async function view(pair: Pair, side: "mem" | "idb") {
  const p = pair[side];
  const name = new Map<string, string>([...pair.notes.map((n, i) => [n[side], `n${i}`] as const), ...pair.tasks.map((t, i) => [t[side], `t${i}`] as const)]);
  const named = <T extends { id: string }>(r: T) => ({ ...r, id: name.get(r.id) });
  const bySearch = (a: SearchResult, b: SearchResult) => b.score - a.score || a.type.localeCompare(b.type) || String(a.id).localeCompare(String(b.id));
  return {
    notes: (await p.getNotes()).map(named),
    titlesSorted: (await p.getNotes({ sortBy: "title", sortOrder: "asc" })).map((n: Note) => n.title).sort(),
    trash: (await p.getArchivedNotes()).map(named),
    tasks: (await p.getTasks()).map(named),
    open: (await p.getTasks({ completed: false })).map((t: Task) => name.get(t.id)),
    search: (await p.search("alpha")).map(named).sort(bySearch),
    one: await Promise.all(pair.notes.map(async (n) => ((await p.getNote(n[side])) ? "present" : "gone"))),
  };
}

describe("both providers under random operations", () => {
  let pair: Pair;
  beforeEach(async () => {
    vi.spyOn(console, "info").mockImplementation(() => {});
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2025-01-01T00:00:00.000Z"));
    pair = { mem: new MemoryProvider(), idb: await freshIndexedDb(), notes: [], tasks: [], folders: [] };
  });
  afterEach(async () => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    await pair.idb.close();
  });

  it.each(SEEDS)("agree after every step, seed %i", async (seed) => {
    const random = seededRandom(seed);
    const log: string[] = [];
    for (let i = 0; i < STEPS; i++) {
      // A distinct instant per step keeps the update-time order free of ties.
      vi.setSystemTime(new Date(Date.now() + 1000));
      await step(pair, random, log);
      const [mem, idb] = [await view(pair, "mem"), await view(pair, "idb")];
      expect(idb, `seed ${seed}, after:\n${log.join("\n")}`).toEqual(mem);
    }
  });

  it.each(SEEDS)("agree on folder trees, which never loop, seed %i", async (seed) => {
    const random = seededRandom(seed);
    const log: string[] = [];
    for (let i = 0; i < STEPS; i++) {
      await folderStep(pair, random, log);
      const [mem, idb] = [await folderView(pair, "mem"), await folderView(pair, "idb")];
      expect(idb, `seed ${seed}, after:\n${log.join("\n")}`).toEqual(mem);
    }
  });
});
