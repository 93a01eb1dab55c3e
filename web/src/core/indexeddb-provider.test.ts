import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { seededRandom } from "../test-kit/seeded-random";
import { APP_VERSION, CURRENT_SCHEMA_VERSION } from "./version";
import { toStored } from "./index-keys";
import { firstDueByDueOrder } from "./idb-reads";
import { buildOldDatabase, OLD_RECORDS, oldStoreNames } from "./__fixtures__/old-databases";
import { BLOCKED_MESSAGE, IndexedDbProvider, NOT_INITIALIZED, READ_SLICE, VERSION_CHANGE_MESSAGE, newerDatabaseMessage } from "./indexeddb-provider";
import type { DataProvider } from "./provider";
import type { Task } from "./records";
import { AUTO_BACKUP_KEY, AUTO_BACKUP_MAX_CHARS, type AutoBackup } from "./snapshot";
import { PAGE_ID, WRITE_ECHO_KEY } from "./store-writes";

const NOW = new Date("2025-06-01T08:00:00.000Z");

class MemoryStorage {
  items = new Map<string, string>();
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

let factory: IDBFactory;
let storage: MemoryStorage;
let info: ReturnType<typeof vi.spyOn>;
let warn: ReturnType<typeof vi.spyOn>;
const open: IndexedDbProvider[] = [];

function provider(options: { onVersionChange?: (m: string) => void; blockedGraceMs?: number } = {}): IndexedDbProvider {
  const p = new IndexedDbProvider({ factory, storage, ...options });
  open.push(p);
  return p;
}

function rawOpen(version?: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const r = version === undefined ? factory.open("quillmoor") : factory.open("quillmoor", version);
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

/** Writes `records` straight into the store `name` of the started database, as older builds or a long-used library left them. */
async function putRaw(name: string, records: readonly object[]): Promise<void> {
  const db = await rawOpen();
  try {
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(name, "readwrite");
      // At the current version every stored note and task carries its index keys.
      for (const record of records) tx.objectStore(name).put(toStored(name, record));
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
  } finally {
    db.close();
  }
}

function readStore(db: IDBDatabase, name: string): Promise<unknown[]> {
  return new Promise((resolve, reject) => {
    const r = db.transaction(name).objectStore(name).getAll();
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

const infoLines = () => info.mock.calls.map((c: unknown[]) => c.join(" "));
const snapshot = () => JSON.parse(storage.items.get(AUTO_BACKUP_KEY)!) as AutoBackup;

beforeEach(() => {
  factory = new IDBFactory();
  storage = new MemoryStorage();
  info = vi.spyOn(console, "info").mockImplementation(() => {});
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(async () => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  for (const p of open.splice(0)) await p.close();
});

const ALL_MIGRATION_LINES = [
  "[quillmoor] Running migration v1: Core: notes, tasks, tags, folders, cross-links",
  "[quillmoor] Running migration v2: Templates: noteTemplates, taskTemplates, workflowTemplates",
  "[quillmoor] Running migration v3: Calendar: events",
  "[quillmoor] Running migration v4: Meta: schema version tracking + app settings store",
  "[quillmoor] Running migration v5: Activity: activity event log for karma/streaks",
  "[quillmoor] Running migration v6: Index keys: Trash, pinned notes, open and completed tasks",
  "[quillmoor] Running migration v7: Due days: date-only due dates keep their calendar day",
  "[quillmoor] Running migration v8: Index keys: open tasks with a due date in list order",
  "[quillmoor] Running migration v9: Index keys: tagged notes outside the Trash",
  "[quillmoor] Running migration v10: Index keys: notes the calendar files by creation time",
];

describe("first start", () => {
  it("creates the twelve stores with their keys and indexes, logs each migration and records the bookkeeping", async () => {
    await provider().init();
    expect(infoLines()).toEqual([...ALL_MIGRATION_LINES, "[quillmoor] Schema upgraded from v0 to v10 (10 migrations)"]);
    expect(storage.items.has(AUTO_BACKUP_KEY)).toBe(false);

    const db = await rawOpen();
    expect(db.version).toBe(10);
    const shape = Object.fromEntries(
      Array.from(db.objectStoreNames).map((name) => {
        const os = db.transaction(name).objectStore(name);
        const indexes = Array.from(os.indexNames).map((i) => [i, os.index(i).keyPath, os.index(i).unique]);
        return [name, { key: os.keyPath, indexes }];
      }),
    );
    const plain = (...names: string[]) => names.map((n) => [n, n, false]).sort();
    expect(shape).toEqual({
      notes: { key: "id", indexes: plain("folderId", "updatedAt", "createdAt", "pinned", "archived", "dailyDate", "archivedAt", "pinnedAt", "taggedAt", "calendarAt") },
      tasks: { key: "id", indexes: plain("completed", "priority", "dueDate", "parentId", "sortOrder", "undatedOrder", "openDue", "doneAt", "dueDay", "dueOrder") },
      tags: { key: "id", indexes: [] },
      folders: { key: "id", indexes: plain("parentId", "sortOrder") },
      links: { key: "id", indexes: [["source", ["sourceType", "sourceId"], false], ["target", ["targetType", "targetId"], false]] },
      noteTemplates: { key: "id", indexes: plain("builtIn", "sortOrder") },
      taskTemplates: { key: "id", indexes: plain("builtIn", "sortOrder") },
      workflowTemplates: { key: "id", indexes: plain("builtIn", "sortOrder") },
      events: { key: "id", indexes: plain("startTime", "endTime", "allDay") },
      _meta: { key: "key", indexes: [] },
      _settings: { key: "key", indexes: [] },
      activity: { key: "id", indexes: plain("type", "timestamp") },
    });
    expect(await readStore(db, "_meta")).toEqual([
      { key: "migration_history", entries: [{ from: 0, to: 10, appVersion: APP_VERSION, timestamp: NOW.toISOString() }] },
      { key: "schema_version", version: 10, appVersion: APP_VERSION, upgradedAt: NOW.toISOString(), upgradedFrom: 0 },
    ]);
    db.close();
  });

  it("a second start logs nothing, takes no snapshot and leaves the bookkeeping as it was", async () => {
    const first = provider();
    await first.init();
    await first.close();
    info.mockClear();
    vi.setSystemTime(new Date("2025-07-01T00:00:00.000Z"));
    await provider().init();
    expect(infoLines()).toEqual([]);
    expect(storage.items.size).toBe(0);
    const db = await rawOpen();
    const meta = (await readStore(db, "_meta")) as { key: string; upgradedAt?: string; entries?: unknown[] }[];
    expect(meta.find((m) => m.key === "migration_history")!.entries).toHaveLength(1);
    expect(meta.find((m) => m.key === "schema_version")!.upgradedAt).toBe(NOW.toISOString());
    db.close();
  });

  it("detectCurrentVersion gives 0 without creating a database", async () => {
    expect(await provider().detectCurrentVersion()).toBe(0);
    expect(await factory.databases()).toEqual([]);
  });
});

describe.each([1, 2, 3, 4, 5, 6, 7, 8, 9])("upgrade from version %i", (from) => {
  it("snapshots every old store, runs only the missing migrations and records where it came from", async () => {
    await buildOldDatabase(factory, from);
    const p = provider();
    await p.init();

    const missing = ALL_MIGRATION_LINES.slice(from);
    expect(infoLines()).toEqual([
      `[quillmoor] Schema upgrade needed: v${from} → v10`,
      expect.stringMatching(new RegExp(`^\\[quillmoor\\] Pre-migration backup created: \\d+ records from ${oldStoreNames(from).length} stores \\(v${from} → v10, \\d+\\.\\dKB\\)$`)),
      ...missing,
      `[quillmoor] Schema upgraded from v${from} to v10 (${missing.length} migrations)`,
    ]);

    const snap = snapshot();
    expect(Object.keys(snap.stores).sort()).toEqual(oldStoreNames(from).sort());
    expect(snap).toMatchObject({ createdAt: NOW.toISOString(), fromVersion: from, toVersion: 10, appVersion: APP_VERSION });
    expect(snap.counts.notes).toBe(1);
    expect(snap.counts.tasks).toBe(2);
    expect((snap.stores.notes[0] as { title: string }).title).toBe("Old note");

    const db = await rawOpen();
    expect(Array.from(db.objectStoreNames)).toHaveLength(12);
    const meta = (await readStore(db, "_meta")) as Record<string, unknown>[];
    db.close();
    expect(meta.find((m) => m.key === "schema_version")).toMatchObject({ version: 10, upgradedFrom: from });
    expect(meta.find((m) => m.key === "migration_history")).toMatchObject({ entries: [{ from, to: 10, appVersion: APP_VERSION }] });

    // Old records survive with their dates revived; an empty due date stays as it was.
    const [note] = await p.getNotes();
    expect(note.createdAt).toEqual(new Date("2024-01-02T03:04:05.000Z"));
    expect(note.updatedAt).toEqual(new Date("2024-01-03T00:00:00.000Z"));
    const tasks = await p.getTasks();
    expect(tasks.map((t) => t.dueDate)).toEqual([new Date("2024-02-01T00:00:00.000Z"), ""]);
  });
});

/** The ids an index of a store holds, in its order. */
function indexedIds(db: IDBDatabase, store: string, index: string): Promise<unknown[]> {
  return new Promise((resolve, reject) => {
    const r = db.transaction(store).objectStore(store).index(index).getAllKeys();
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

/**
 * Opens a provider over the database built at `from` with `records` in `store`, and what the
 * upgrade left there: each record by id as stored, and the ids `index` holds, in its order.
 */
async function upgradedStore(from: number, store: "notes" | "tasks", records: object[], index: string) {
  await buildOldDatabase(factory, from, { [store]: records });
  const p = provider();
  await p.init();
  const db = await rawOpen();
  const stored = new Map(((await readStore(db, store)) as Record<string, unknown>[]).map((r) => [r.id, r]));
  const indexed = await indexedIds(db, store, index);
  db.close();
  return { p, stored, indexed };
}

describe("upgrade from version 7: the open tasks with a due date in list order", () => {
  it.each([6, 7])("from version %i, gives each open task with a due date its place, and the index holds those alone", async (from) => {
    const task = (id: string, sortOrder: unknown, dueDate: string | null, completed = false) => ({
      id, title: id, description: "", completed, completedAt: null, priority: 2, dueDate, recurrence: null, tagIds: [], parentId: null, sortOrder,
      createdAt: "2024-01-01T00:00:00.000Z", updatedAt: "2024-01-01T00:00:00.000Z",
      ...(completed ? { doneAt: Date.parse("2024-01-01T00:00:00.000Z") } : dueDate === null ? { undatedOrder: Number(sortOrder) } : { openDue: Date.parse(dueDate) }),
    });
    const tasks = [task("t-due", 9, "2024-03-01T10:00:00.000Z"), task("t-text-place", "3", "2024-03-01T10:00:00.000Z"), task("t-no-place", undefined, "2024-03-02T10:00:00.000Z"), task("t-undated", 2, null), task("t-done", 1, "2024-03-01T10:00:00.000Z", true)];
    const { stored, indexed } = await upgradedStore(from, "tasks", tasks, "dueOrder");
    expect(["t-due", "t-text-place", "t-no-place", "t-undated", "t-done"].map((id) => [id, stored.get(id)?.dueOrder])).toEqual([["t-due", 9], ["t-text-place", 3], ["t-no-place", Infinity], ["t-undated", undefined], ["t-done", undefined]]);
    // The fixture's own open tasks with a due date (one of them empty) come first, by their places 0 and 1.
    expect(indexed).toEqual(["b00000000000400000001", "b00000000000400000002", "t-text-place", "t-due", "t-no-place"]);
  });
});

describe("upgrade from version 8: the tagged notes outside the Trash", () => {
  it.each([5, 8])("from version %i, gives each tagged note outside the Trash its time, and the index holds those alone", async (from) => {
    const note = (id: string, tagIds: string[], updatedAt: string, flags: { archived?: boolean; pinned?: boolean } = {}) => ({
      id, title: id, content: "", format: "markdown", folderId: null, tagIds, pinned: flags.pinned ?? false, archived: flags.archived ?? false, wordCount: 0, dailyDate: null,
      createdAt: "2024-01-01T00:00:00.000Z", updatedAt, ...(flags.archived ? { archivedAt: Date.parse(updatedAt) } : flags.pinned ? { pinnedAt: Date.parse(updatedAt) } : {}),
    });
    const notes = [
      note("n-tagged-old", ["t1"], "2024-02-01T00:00:00.000Z"),
      note("n-tagged-new", ["t1", "t2"], "2024-04-01T00:00:00.000Z"),
      note("n-tagged-pinned", ["t2"], "2024-03-01T00:00:00.000Z", { pinned: true }),
      note("n-tagged-trash", ["t1"], "2024-05-01T00:00:00.000Z", { archived: true }),
      note("n-untagged", [], "2024-06-01T00:00:00.000Z"),
    ];
    const { p, stored, indexed } = await upgradedStore(from, "notes", notes, "taggedAt");
    expect(notes.map((n) => [n.id, stored.get(n.id)?.taggedAt])).toEqual([
      ["n-tagged-old", Date.parse("2024-02-01T00:00:00.000Z")],
      ["n-tagged-new", Date.parse("2024-04-01T00:00:00.000Z")],
      ["n-tagged-pinned", Date.parse("2024-03-01T00:00:00.000Z")],
      ["n-tagged-trash", undefined],
      ["n-untagged", undefined],
    ]);
    // The pinned note keeps its own key beside the new one.
    expect(stored.get("n-tagged-pinned")?.pinnedAt).toBe(Date.parse("2024-03-01T00:00:00.000Z"));
    expect(indexed).toEqual(["n-tagged-old", "n-tagged-pinned", "n-tagged-new"]);
    const getAll = vi.spyOn(p, "getAllInSlices");
    expect((await p.getTaggedNotes()).map((n) => n.id)).toEqual(["n-tagged-new", "n-tagged-pinned", "n-tagged-old"]);
    expect((await p.getTaggedNotes(2)).map((n) => n.id)).toEqual(["n-tagged-new", "n-tagged-pinned"]);
    expect(getAll).not.toHaveBeenCalled();
  });
});

describe("upgrade from version 9: the notes the calendar files by creation time", () => {
  it.each([5, 9])("from version %i, gives each such note its creation time, and the index holds those alone", async (from) => {
    const local = (d: number, h: number) => new Date(2024, 2, d, h);
    const note = (id: string, createdAt: Date | string, fields: { dailyDate?: string | null; archived?: boolean } = {}) => ({
      id, title: id, content: "", format: "markdown", folderId: null, tagIds: [], pinned: false, archived: fields.archived ?? false, wordCount: 0,
      dailyDate: fields.dailyDate ?? null, createdAt, updatedAt: "2024-04-01T00:00:00.000Z", ...(fields.archived ? { archivedAt: Date.parse("2024-04-01T00:00:00.000Z") } : {}),
    });
    const notes = [
      note("n-plain", local(10, 9)),
      note("n-text", local(10, 20).toISOString()),
      note("n-journal", local(1, 9), { dailyDate: "2024-03-11" }),
      note("n-empty-day", local(11, 8), { dailyDate: "" }),
      note("n-trash", local(10, 10), { archived: true }),
      note("n-unreadable", "some day"),
    ];
    const { p, stored, indexed } = await upgradedStore(from, "notes", notes, "calendarAt");
    expect(notes.map((n) => [n.id, stored.get(n.id)?.calendarAt])).toEqual([
      ["n-plain", local(10, 9).getTime()],
      ["n-text", local(10, 20).getTime()],
      ["n-journal", undefined],
      ["n-empty-day", local(11, 8).getTime()],
      ["n-trash", undefined],
      ["n-unreadable", -Infinity],
    ]);
    // The fixture's own note, created in January, among them.
    expect(indexed).toEqual(["n-unreadable", "a00000000000400000001", "n-plain", "n-text", "n-empty-day"]);
    const wholeReads = vi.spyOn(IDBObjectStore.prototype, "getAll");
    expect(await p.countNotesOnDays("2024-03-10", "2024-03-11")).toEqual(new Map([["2024-03-10", 2], ["2024-03-11", 2]]));
    expect(wholeReads).not.toHaveBeenCalled();
  });
});

describe("upgrade from version 5: the index keys", () => {
  const note = (id: string, flags: { pinned?: boolean; archived?: boolean }, updatedAt: Date | string) => ({
    id, title: id, content: `${id} body`, format: "markdown", folderId: null, tagIds: [], pinned: flags.pinned ?? false, archived: flags.archived ?? false,
    wordCount: 2, dailyDate: null, createdAt: "2024-01-01T00:00:00.000Z", updatedAt,
  });
  const task = (id: string, sortOrder: number, fields: { completed?: boolean; completedAt?: Date | null; dueDate?: Date | string | null; updatedAt?: Date | string }) => ({
    id, title: id, description: "", completed: fields.completed ?? false, completedAt: fields.completedAt ?? null, priority: 2, dueDate: fields.dueDate ?? null,
    recurrence: null, tagIds: [], parentId: null, sortOrder, createdAt: "2024-01-01T00:00:00.000Z", updatedAt: fields.updatedAt ?? "2024-01-01T00:00:00.000Z",
  });
  const notes = [
    note("n-trash-text", { archived: true }, "2024-03-01T00:00:00.000Z"),
    note("n-trash-date", { archived: true }, new Date("2024-03-02T00:00:00.000Z")),
    note("n-pinned", { pinned: true }, new Date("2024-02-01T00:00:00.000Z")),
    note("n-pinned-trash", { pinned: true, archived: true }, new Date("2024-01-15T00:00:00.000Z")),
    note("n-plain", {}, new Date("2024-04-01T00:00:00.000Z")),
  ];
  const tasks = [
    task("t-undated", 5, {}),
    task("t-due-text", 2, { dueDate: "2024-02-01T00:00:00.000Z" }),
    task("t-due-late", 3, { dueDate: new Date("2030-01-01T00:00:00.000Z") }),
    task("t-blank-due", 4, { dueDate: "" }),
    task("t-done", 6, { completed: true, completedAt: new Date("2024-05-01T00:00:00.000Z"), dueDate: new Date("2024-02-01T00:00:00.000Z") }),
    task("t-done-no-time", 7, { completed: true, updatedAt: "2024-06-01T00:00:00.000Z" }),
  ];
  // Each record's stored keys after the upgrade; absent ones are not there at all.
  const expectedKeys: Record<string, Record<string, number>> = {
    "n-trash-text": { archivedAt: Date.parse("2024-03-01T00:00:00.000Z") },
    "n-trash-date": { archivedAt: Date.parse("2024-03-02T00:00:00.000Z") },
    "n-pinned": { pinnedAt: Date.parse("2024-02-01T00:00:00.000Z"), calendarAt: Date.parse("2024-01-01T00:00:00.000Z") },
    "n-pinned-trash": { archivedAt: Date.parse("2024-01-15T00:00:00.000Z") },
    "n-plain": { calendarAt: Date.parse("2024-01-01T00:00:00.000Z") },
    "t-undated": { undatedOrder: 5 },
    "t-due-text": { openDue: Date.parse("2024-02-01T00:00:00.000Z"), dueOrder: 2 },
    "t-due-late": { openDue: Date.parse("2030-01-01T00:00:00.000Z"), dueOrder: 3 },
    "t-blank-due": { undatedOrder: 4, openDue: -Infinity, dueOrder: 4 },
    "t-done": { doneAt: Date.parse("2024-05-01T00:00:00.000Z") },
    "t-done-no-time": { doneAt: Date.parse("2024-06-01T00:00:00.000Z") },
    // The fixture's own records.
    a00000000000400000001: { calendarAt: Date.parse("2024-01-02T03:04:05.000Z") },
    b00000000000400000001: { openDue: Date.parse("2024-02-01T00:00:00.000Z"), dueOrder: 0 },
    b00000000000400000002: { undatedOrder: 1, openDue: -Infinity, dueOrder: 1 },
  };
  const KEY_FIELDS = ["archivedAt", "pinnedAt", "taggedAt", "calendarAt", "undatedOrder", "openDue", "doneAt", "dueOrder"];
  const split = (record: Record<string, unknown>) => {
    // A due time that is a local midnight also gets its day (and a Date for its text) from the next
    // step, depending on the zone the test runs in; that step's own tests check it.
    const { dueDay: _dueDay, ...rest } = record;
    if (rest.dueDate instanceof Date) rest.dueDate = rest.dueDate.toISOString();
    const keys: Record<string, unknown> = {};
    for (const k of KEY_FIELDS) {
      if (!(k in rest)) continue;
      keys[k] = rest[k];
      delete rest[k];
    }
    return { rest, keys };
  };

  it("keeps every record as it was and gives each the keys of its group", async () => {
    await buildOldDatabase(factory, 5, { notes, tasks });
    await provider().init();
    const db = await rawOpen();
    const stored = [...(await readStore(db, "notes")), ...(await readStore(db, "tasks"))] as Record<string, unknown>[];
    db.close();
    const before = new Map(Object.entries(OLD_RECORDS).flatMap(([, records]) => records).concat(notes, tasks).map((r) => [r.id as string, r]));
    expect(stored.map((r) => r.id).sort()).toEqual(Object.keys(expectedKeys).sort());
    for (const record of stored) {
      const { rest, keys } = split(record);
      const was = { ...before.get(record.id as string) };
      if (was.dueDate instanceof Date) was.dueDate = was.dueDate.toISOString();
      expect(rest, String(record.id)).toEqual(was);
      expect(keys, String(record.id)).toEqual(expectedKeys[record.id as string]);
    }
  });

  it("answers the Trash, the pinned group and the open tasks through the new indexes, without the keys", async () => {
    await buildOldDatabase(factory, 5, { notes, tasks });
    const p = provider();
    await p.init();
    const getAll = vi.spyOn(p, "getAllInSlices");
    expect((await p.getArchivedNotes()).map((n) => n.id)).toEqual(["n-trash-date", "n-trash-text", "n-pinned-trash"]);
    expect((await p.getArchivedNotes(2)).map((n) => n.id)).toEqual(["n-trash-date", "n-trash-text"]);
    expect((await p.getPinnedNotes()).map((n) => n.id)).toEqual(["n-pinned"]);
    expect((await p.getOpenTasksWithoutDueDate()).map((t) => t.id)).toEqual(["b00000000000400000002", "t-blank-due", "t-undated"]);
    const dueBy = await p.getTasks({ completed: false, dueBy: new Date("2025-01-01T00:00:00.000Z") });
    expect(dueBy.map((t) => t.id)).toEqual(["b00000000000400000001", "b00000000000400000002", "t-due-text", "t-blank-due"]);
    expect(getAll).not.toHaveBeenCalled();
    const read = [...(await p.getArchivedNotes()), ...(await p.getPinnedNotes()), ...dueBy];
    for (const record of read) expect(Object.keys(record).filter((k) => KEY_FIELDS.includes(k)), record.id).toEqual([]);
    expect((await p.getArchivedNotes())[1].updatedAt).toEqual(new Date("2024-03-01T00:00:00.000Z"));
  });
});

describe("the bookkeeping", () => {
  it("appends to an existing history", async () => {
    const earlier = { from: 0, to: 4, appVersion: "1.0.0", timestamp: "2024-01-01T00:00:00.000Z" };
    await buildOldDatabase(factory, 4, { _meta: [{ key: "migration_history", entries: [earlier] }] });
    await provider().init();
    const db = await rawOpen();
    const meta = (await readStore(db, "_meta")) as { key: string; entries?: unknown[] }[];
    db.close();
    expect(meta.find((m) => m.key === "migration_history")!.entries).toEqual([
      earlier,
      { from: 4, to: 10, appVersion: APP_VERSION, timestamp: NOW.toISOString() },
    ]);
  });

  it("a failed bookkeeping write is a warning and the start goes on", async () => {
    const real = IDBObjectStore.prototype.put;
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, ...args) {
      if (this.name === "_meta") throw new DOMException("disk on fire", "UnknownError");
      return real.apply(this, args);
    });
    const p = provider();
    await p.init();
    expect(warn).toHaveBeenCalledWith("[quillmoor] Failed to record migration meta:", expect.objectContaining({ message: "disk on fire" }));
    expect(await p.getNotes()).toEqual([]);
  });
});

describe("the pre-upgrade snapshot", () => {
  async function upgradeWithPad(pad: number, f = new IDBFactory()): Promise<{ stored: string | undefined; p: IndexedDbProvider }> {
    factory = f;
    await buildOldDatabase(factory, 3, { tags: [{ id: "pad", name: "x".repeat(pad), color: null, createdAt: "2024-01-01T00:00:00.000Z" }] });
    const p = provider();
    await p.init();
    return { stored: storage.items.get(AUTO_BACKUP_KEY), p };
  }

  it("stores a snapshot of exactly the cap and skips one character more, upgrading either way", async () => {
    const base = (await upgradeWithPad(0)).stored!.length;
    storage.items.clear();
    const atCap = await upgradeWithPad(AUTO_BACKUP_MAX_CHARS - base);
    expect(atCap.stored).toHaveLength(AUTO_BACKUP_MAX_CHARS);

    storage.items.set(AUTO_BACKUP_KEY, "earlier snapshot");
    warn.mockClear();
    const over = await upgradeWithPad(AUTO_BACKUP_MAX_CHARS - base + 1);
    expect(over.stored).toBe("earlier snapshot");
    expect(warn).toHaveBeenCalledWith("[quillmoor] Auto-backup too large (5.0MB). Use Settings → Export for a full backup before updating.");
    expect((await over.p.getEvents()).map((e) => e.title)).toEqual(["Old event"]);
    expect(await over.p.getActivityEvents()).toEqual([]);
  });

  it("a refused local-storage write is a warning and the upgrade goes on", async () => {
    await buildOldDatabase(factory, 2);
    const full = new DOMException("quota", "QuotaExceededError");
    storage.setItem = () => {
      throw full;
    };
    const p = provider();
    await p.init();
    expect(warn).toHaveBeenCalledWith("[quillmoor] Pre-migration backup failed (non-fatal):", full);
    expect(await p.getEvents()).toEqual([]);
  });
});

describe("start-up failures", () => {
  it("a database written by a newer version fails init with a clear message and no snapshot", async () => {
    const newer = await rawOpen(CURRENT_SCHEMA_VERSION + 1);
    newer.close();
    await expect(provider().init()).rejects.toThrow(newerDatabaseMessage(CURRENT_SCHEMA_VERSION + 1));
    expect(newerDatabaseMessage(CURRENT_SCHEMA_VERSION + 1)).toContain("newer version of quillmoor");
    expect(storage.items.size).toBe(0);
  });

  it("an upgrade blocked by another window fails init instead of waiting forever", async () => {
    await buildOldDatabase(factory, 4);
    const other = await rawOpen(); // an older page that does not let go
    await expect(provider({ blockedGraceMs: 50 }).init()).rejects.toThrow(BLOCKED_MESSAGE);
    other.close();
  });

  it("an upgrade blocked only by a connection that closes soon goes on and keeps its bookkeeping", async () => {
    await buildOldDatabase(factory, 4);
    const closing = await rawOpen(); // a connection finishing its last read
    closing.onversionchange = () => setTimeout(() => closing.close(), 20);
    await provider().init();
    const db = await rawOpen();
    const meta = (await readStore(db, "_meta")) as { key: string }[];
    db.close();
    // In a zone where the fixture's due time is a midnight, the due-day pass notes the zone too.
    expect(meta.map((m) => m.key).filter((k) => k !== "due_day_zone").sort()).toEqual(["migration_history", "schema_version"]);
  });

  it("closes itself when another window asks for a newer version, and says so", async () => {
    const onVersionChange = vi.fn();
    const p = provider({ onVersionChange });
    await p.init();
    const newer = await rawOpen(CURRENT_SCHEMA_VERSION + 1); // would block for ever if the provider held on
    newer.close();
    expect(onVersionChange).toHaveBeenCalledWith(VERSION_CHANGE_MESSAGE);
    expect(p.db).toBeNull();
    // Every later save says why, in the user's words.
    await expect(p.updateNote("x", {})).rejects.toThrow(VERSION_CHANGE_MESSAGE);
  });
});

describe("without a connection", () => {
  const calls: [string, (p: DataProvider) => Promise<unknown>][] = [
    ["getNotes", (p) => p.getNotes()],
    ["createNote", (p) => p.createNote({ title: "x" })],
    ["updateNote", (p) => p.updateNote("x", {})],
    ["deleteNote", (p) => p.deleteNote("x")],
    ["createTask", (p) => p.createTask({ title: "x" })],
    ["getLinks", (p) => p.getLinks("note", "x")],
    ["search", (p) => p.search("x")],
    ["getDailyNote", (p) => p.getDailyNote("2025-01-01")],
    ["logActivity", (p) => p.logActivity("app_open")],
    ["getStats", (p) => p.getStats()],
  ];
  it.each(calls)("%s fails before init and after close", async (_name, call) => {
    const p = provider();
    await expect(call(p)).rejects.toThrow(NOT_INITIALIZED);
    await p.init();
    await p.close();
    await expect(call(p)).rejects.toThrow(NOT_INITIALIZED);
  });
});

describe("writes", () => {
  // Lets each request succeed and then aborts its transaction, as a full disk does at commit.
  function abortAfterPut() {
    const real = IDBObjectStore.prototype.put;
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(function (this: IDBObjectStore, ...args) {
      const request = real.apply(this, args);
      request.addEventListener("success", () => this.transaction.abort());
      return request;
    });
  }

  it.each<[string, (p: DataProvider, id: string) => Promise<unknown>]>([
    ["createNote", (p) => p.createNote({ title: "lost" })],
    ["updateNote", (p, id) => p.updateNote(id, { content: "lost edit" })],
    ["createTask", (p) => p.createTask({ title: "lost" })],
    ["createTag", (p) => p.createTag("lost")],
  ])("%s rejects when its transaction aborts after the request succeeded, and nothing is kept", async (_name, call) => {
    const p = provider();
    await p.init();
    const note = await p.createNote({ title: "kept", content: "original" });
    // Fill the in-memory mirror first: a failed write must not reach it either.
    expect(await p.getNotes()).toEqual([note]);
    await p.getTasks();
    abortAfterPut();
    await expect(call(p, note.id)).rejects.toThrow();
    vi.restoreAllMocks();
    expect(await p.getNotes()).toEqual([note]);
    expect((await p.search("lost")).length).toBe(0);
    expect(await p.getTasks()).toEqual([]);
    expect(await p.getTags()).toEqual([]);
  });

  it("sees what another page wrote once that page has said so", async () => {
    const a = provider();
    await a.init();
    const b = provider(); // another tab on the same database
    await b.init();
    const first = await a.createNote({ title: "from a" });
    expect((await b.getNotes()).map((n) => n.id)).toEqual([first.id]);
    await a.updateNote(first.id, { title: "renamed by a" });
    const task = await a.createTask({ title: "task from a" });
    await vi.waitFor(async () => {
      expect((await b.getNotes()).map((n) => n.title)).toEqual(["renamed by a"]);
      expect((await b.search("a")).map((r) => r.id)).toContain(task.id);
    });
    await b.deleteNote(first.id);
    await vi.waitFor(async () => expect(await a.getNotes()).toEqual([]));
  });

  it("sees what another page wrote when only that page's storage write reached it", async () => {
    const p = provider();
    await p.init();
    const note = await p.createNote({ title: "before" });
    expect((await p.getNotes()).map((n) => n.title)).toEqual(["before"]);
    // A page that closed as its write committed: its channel message never came.
    await putRaw("notes", [{ ...note, title: "after" }]);
    const echo = (from: string) =>
      window.dispatchEvent(new StorageEvent("storage", { key: WRITE_ECHO_KEY, newValue: JSON.stringify({ store: "notes", id: note.id, from, seq: 1 }) }));
    // This page's own write, heard back, changes nothing.
    echo(PAGE_ID);
    expect((await p.getNotes()).map((n) => n.title)).toEqual(["before"]);
    echo("closed-page");
    expect((await p.getNotes()).map((n) => n.title)).toEqual(["after"]);
  });

  it("a created record is readable by a new connection as soon as the write resolves", async () => {
    const p = provider();
    await p.init();
    const note = await p.createNote({ title: "durable" });
    const db = await rawOpen();
    expect(((await readStore(db, "notes")) as { id: string }[]).map((n) => n.id)).toEqual([note.id]);
    db.close();
  });
});

describe("deserializeDates", () => {
  it.each<[string, unknown, unknown]>([
    ["ISO text becomes a date", "2024-01-02T00:00:00.000Z", new Date("2024-01-02T00:00:00.000Z")],
    ["the empty text stays", "", ""],
    ["null stays", null, null],
    ["a date stays", new Date(5), new Date(5)],
  ])("%s", (_name, value, expected) => {
    const fields = ["createdAt", "updatedAt", "completedAt", "dueDate", "startTime", "endTime"];
    const record = Object.fromEntries([...fields.map((f) => [f, value]), ["title", "2024-01-02T00:00:00.000Z"]]);
    const [out] = provider().deserializeDates([record]);
    for (const f of fields) expect(out[f]).toEqual(expected);
    expect(out.title).toBe("2024-01-02T00:00:00.000Z");
  });
});

describe("the first screen of the notes list", () => {
  it("merges the newest dated and text-dated records of the updatedAt index, without filling the mirror", async () => {
    const p = provider();
    await p.init();
    const kept = await p.createNote({ title: "dated, newest of its kind" });
    const db = await rawOpen();
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction("notes", "readwrite");
      const base = { ...kept, content: "", createdAt: "2020-01-01T00:00:00.000Z" };
      tx.objectStore("notes").put(toStored("notes", { ...base, id: "text-new", title: "text, newest of all", updatedAt: "2099-01-01T00:00:00.000Z" }));
      tx.objectStore("notes").put(toStored("notes", { ...base, id: "text-old", title: "text, oldest", updatedAt: "2001-01-01T00:00:00.000Z" }));
      tx.objectStore("notes").put(toStored("notes", { ...base, id: "text-trash", title: "in the Trash", archived: true, updatedAt: "2098-01-01T00:00:00.000Z" }));
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
    db.close();
    const getAll = vi.spyOn(IDBObjectStore.prototype, "getAll");
    // Counting a store walks every record of it.
    const count = vi.spyOn(IDBObjectStore.prototype, "count");
    const recent = await p.getRecentNotes(2);
    expect(recent.map((n) => n.title)).toEqual(["text, newest of all", "dated, newest of its kind"]);
    expect(recent[0].updatedAt).toEqual(new Date("2099-01-01T00:00:00.000Z"));
    expect(await p.hasNotesOrTasks()).toBe(true);
    expect(getAll).not.toHaveBeenCalled();
    expect(count).not.toHaveBeenCalled();
    expect((await p.getRecentNotes(5)).map((n) => n.id)).toEqual(["text-new", kept.id, "text-old"]);
  });
});

describe("the newest notes of a list, over many stores", () => {
  // 400 notes cross the walk's growing requests (50, 100, 200, …) with ties on their edges.
  const cases = [1, 2, 3, 4, 5, 6].flatMap((seed) => [[seed, 40], [seed, 400]] as const);
  it.each(cases)("are the start of the whole list (seed %i, %i notes)", async (seed, count) => {
    const random = seededRandom(seed);
    const p = provider();
    await p.init();
    const template = await p.createNote({ title: "template" });
    await p.deleteNote(template.id);
    const db = await rawOpen();
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction("notes", "readwrite");
      for (let i = 0; i < count; i++) {
        // Few distinct times, so that ties cross the point where a walk stops.
        const at = new Date(Date.UTC(2024, 0, 1 + Math.floor(random() * (count / 5))));
        const updatedAt = random() < 0.4 ? at.toISOString() : at;
        tx.objectStore("notes").put(toStored("notes", { ...template, id: `n${Math.floor(random() * 1e6)}-${i}`, archived: random() < 0.5, updatedAt }));
      }
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
    db.close();
    const limits = count === 40 ? [1, 3, 7, 20, 39, 40] : [1, 49, 50, 51, 149, 150, 151, 260, 399];
    const firsts = [];
    for (const limit of limits) firsts.push({ limit, ids: (await p.getRecentNotes(limit)).map((n) => n.id) });
    const whole = (await p.getNotes({ sortBy: "updated", sortOrder: "desc" })).map((n) => n.id);
    for (const { limit, ids } of firsts) expect(ids, String(limit)).toEqual(whole.slice(0, limit));
  });

  it("reads a text range down to a note stamped with the empty text, the range's own lowest key", async () => {
    const p = provider();
    await p.init();
    const template = await p.createNote({ title: "template" });
    await putRaw("notes", [
      { ...template, id: "text-time", updatedAt: "2020-05-01T00:00:00.000Z" },
      { ...template, id: "empty-time", updatedAt: "" },
    ]);
    expect((await p.getRecentNotes(3)).map((n) => n.id)).toEqual([template.id, "text-time", "empty-time"]);
  });

  it("reads a thousand notes in a few requests, not a cursor step per note", async () => {
    const p = provider();
    await p.init();
    const template = await p.createNote({ title: "template" });
    await putRaw(
      "notes",
      Array.from({ length: 1200 }, (_, i) => ({ ...template, id: `n${String(i).padStart(5, "0")}`, archived: i % 100 !== 7, updatedAt: new Date(Date.UTC(2024, 0, 1, 0, i)) })),
    );
    const steps = vi.spyOn(IDBCursor.prototype, "continue");
    const reads = vi.spyOn(IDBIndex.prototype, "getAll");
    const notes = await p.getRecentNotes(30);
    // The twelve notes outside the Trash among 1,200, newest first, and the template before them.
    expect(notes.map((n) => n.id)).toEqual([template.id, ...Array.from({ length: 12 }, (_, k) => `n${String(1107 - 100 * k).padStart(5, "0")}`)]);
    expect(steps).not.toHaveBeenCalled();
    expect(reads.mock.calls.length).toBeLessThan(20);
  });
});

describe("reading a large store whole", () => {
  it("reads it in slices, every record once and in order", async () => {
    const p = provider();
    await p.init();
    const db = await rawOpen();
    const COUNT = 4500;
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(["tasks", "activity"], "readwrite");
      for (let i = 0; i < COUNT; i++) {
        const at = new Date(NOW.getTime() + i);
        tx.objectStore("tasks").put(toStored("tasks", { id: `t${String(i).padStart(5, "0")}`, title: `T${i}`, description: "", completed: i % 2 === 0, completedAt: null, priority: 2, dueDate: null, recurrence: null, tagIds: [], parentId: null, sortOrder: COUNT - i, createdAt: at, updatedAt: at }));
        tx.objectStore("activity").put({ id: `a${String(i).padStart(5, "0")}`, type: "task_complete", points: 5, timestamp: at.toISOString() });
      }
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
    db.close();
    const getAll = vi.spyOn(IDBObjectStore.prototype, "getAll");
    const tasks = await p.getTasks();
    // Whole slices, then the one that comes back short.
    expect(getAll).toHaveBeenCalledTimes(Math.floor(COUNT / READ_SLICE) + 1);
    expect(tasks).toHaveLength(COUNT);
    expect(new Set(tasks.map((t) => t.id)).size).toBe(COUNT);
    expect(tasks[0]).toMatchObject({ id: "t04499", sortOrder: 1, createdAt: new Date(NOW.getTime() + 4499) });
    expect((await p.getTasks({ completed: false })).length).toBe(COUNT / 2);
    const events = await p.getActivityEvents({ type: "task_complete" });
    expect(events.map((e) => e.id).slice(0, 2)).toEqual(["a04499", "a04498"]);
    expect(events).toHaveLength(COUNT);
    // Every slice counts: fewer records would give fewer points.
    expect((await p.getStats()).totalKarma).toBeGreaterThanOrEqual(COUNT * 5);
  });
});

describe("a whole read nobody waits for", () => {
  it("stops with the slice under way, aborted, and is read whole by the next caller", async () => {
    const p = provider();
    await p.init();
    const COUNT = 4500;
    await putRaw(
      "tasks",
      Array.from({ length: COUNT }, (_, i) => ({ id: `t${String(i).padStart(5, "0")}`, title: `T${i}`, description: "", completed: false, completedAt: null, priority: 2, dueDate: null, recurrence: null, tagIds: [], parentId: null, sortOrder: i, createdAt: NOW, updatedAt: NOW })),
    );
    const leaving = new AbortController();
    const original = IDBObjectStore.prototype.getAll;
    const getAll = vi.spyOn(IDBObjectStore.prototype, "getAll");
    // The caller leaves while the first slice is being read.
    getAll.mockImplementationOnce(function (this: IDBObjectStore, ...args) {
      const reading = original.apply(this, args);
      void Promise.resolve().then(() => leaving.abort());
      return reading;
    });
    const aborts = vi.spyOn(IDBTransaction.prototype, "abort");
    await expect(p.getTasks({ completed: false }, { signal: leaving.signal })).rejects.toMatchObject({ name: "AbortError" });
    expect(getAll).toHaveBeenCalledTimes(1);
    expect(aborts).toHaveBeenCalledTimes(1);
    expect(await p.getTasks({ completed: false })).toHaveLength(COUNT);
    expect(getAll).toHaveBeenCalledTimes(1 + Math.floor(COUNT / READ_SLICE) + 1);
  });
});

describe("the calendar's window", () => {
  it("reads a month's notes and tasks through the indexes, text-dated records included, and from the mirror once it is filled", async () => {
    const p = provider();
    await p.init();
    const march = (d: number, h = 12) => new Date(2025, 2, d, h);
    vi.setSystemTime(march(3));
    const dated = await p.createNote({ title: "dated" });
    const due = await p.createTask({ title: "due", dueDate: march(4) });
    vi.setSystemTime(new Date(2024, 0, 1));
    await p.createNote({ title: "last year" });
    await p.createTask({ title: "due last year", dueDate: new Date(2024, 0, 2) });
    const db = await rawOpen();
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(["notes", "tasks"], "readwrite");
      tx.objectStore("notes").put(toStored("notes", { ...dated, id: "text-dated", title: "text-dated", createdAt: march(20).toISOString(), updatedAt: march(20).toISOString() }));
      tx.objectStore("tasks").put(toStored("tasks", { ...due, id: "text-due", title: "text-due", dueDate: march(21).toISOString() }));
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
    db.close();
    const wholeReads = vi.spyOn(IDBObjectStore.prototype, "getAll");
    const notes = await p.getNotesOnDays("2025-03-01", "2025-03-31");
    const tasks = await p.getTasksDueBetween(march(1, 0), march(31, 23));
    expect(wholeReads).not.toHaveBeenCalled();
    expect(notes.map((n) => n.title).sort()).toEqual(["dated", "text-dated"]);
    expect(notes.find((n) => n.id === "text-dated")!.createdAt).toEqual(march(20));
    expect(tasks.map((t) => [t.title, t.dueDate])).toEqual([["due", march(4)], ["text-due", march(21)]]);

    await Promise.all([p.getNotes(), p.getTasks()]);
    const indexReads = vi.spyOn(IDBIndex.prototype, "getAll");
    const fromMirror = await p.getNotesOnDays("2025-03-01", "2025-03-31");
    expect(await p.getTasksDueBetween(march(1, 0), march(31, 23))).toEqual(tasks);
    expect(indexReads).not.toHaveBeenCalled();
    expect(fromMirror).toEqual(notes);
    // What it hands out is a copy, not the mirror's own record.
    fromMirror[0].title = "changed";
    expect((await p.getNotesOnDays("2025-03-01", "2025-03-31")).map((n) => n.title).sort()).toEqual(["dated", "text-dated"]);
  });
});

describe("the first screen of the task list", () => {
  const DAY = 86_400_000;
  /** Tasks straight into the store: `shape(i)` gives what differs from a plain open task. */
  async function putTasks(count: number, shape: (i: number) => Record<string, unknown>) {
    const db = await rawOpen();
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction("tasks", "readwrite");
      for (let i = 0; i < count; i++) {
        const at = new Date(NOW.getTime() + i);
        tx.objectStore("tasks").put(toStored("tasks", { id: `t${String(i).padStart(5, "0")}`, title: `T${i}`, description: "", completed: false, completedAt: null, priority: 2, dueDate: null, recurrence: null, tagIds: [], parentId: null, sortOrder: i, createdAt: at, updatedAt: at, ...shape(i) }));
      }
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
    db.close();
  }
  const ids = (tasks: { id: string }[]) => tasks.map((t) => t.id);
  const open = (t: Task) => !t.completed;

  it("reads a bounded run of an index: the exact start of the whole list, equal keys and text dates placed as there", async () => {
    const p = provider();
    await p.init();
    const COUNT = 2500;
    const due = (i: number) => new Date(NOW.getTime() + Math.floor(i / 20) * DAY);
    await putTasks(COUNT, (i) => ({
      completed: i % 3 === 0,
      // Runs of equal sortOrders against the id order, and of equal due dates among them, some as text.
      sortOrder: Math.floor((COUNT - 1 - i) / 10),
      dueDate: i % 50 === 23 ? due(i).toISOString() : i % 2 === 0 ? due(i) : null,
    }));
    const storeGetAll = vi.spyOn(IDBObjectStore.prototype, "getAll");
    const inbox = await p.getFirstTasks({ order: "sortOrder", keep: (t) => open(t) && !t.dueDate, limit: 5000 });
    const from = new Date(NOW.getTime() + DAY);
    const upcoming = await p.getFirstTasks({ order: "dueDate", dueFrom: from, keep: open, limit: 5000 });
    const before = new Date(NOW.getTime() + 200 * DAY);
    const dueBefore = (t: Task) => open(t) && t.dueDate != null && t.dueDate.getTime() < before.getTime();
    // Few of them due by then: the whole range of the due index, in one read.
    const few = await p.getFirstTasks({ order: "sortOrder", within: { dueBefore: new Date(NOW.getTime() + 6 * DAY) }, keep: open, limit: 3 });
    // Many: a walk of the open tasks with a due date in list order, every one of them here.
    const today = await p.getFirstTasks({ order: "sortOrder", within: { dueBefore: before }, keep: dueBefore, limit: 5000 });
    const todayFew = await p.getFirstTasks({ order: "sortOrder", within: { dueBefore: before }, keep: dueBefore, limit: 7 });
    expect(storeGetAll).not.toHaveBeenCalled();

    const whole = await p.getTasks();
    const wholeInbox = whole.filter((t) => open(t) && !t.dueDate);
    const wholeUpcoming = whole.filter((t) => open(t) && t.dueDate && t.dueDate >= from).sort((a, b) => a.dueDate!.getTime() - b.dueDate!.getTime());
    const wholeToday = whole.filter(dueBefore);
    expect(ids(few.tasks)).toEqual(ids(whole.filter((t) => open(t) && t.dueDate != null && t.dueDate.getTime() < NOW.getTime() + 6 * DAY).slice(0, 3)));
    expect(ids(todayFew.tasks)).toEqual(ids(wholeToday.slice(0, 7)));
    expect(todayFew.complete).toBe(false);
    expect(ids(today.tasks)).toEqual(ids(wholeToday));
    expect(today.tasks.length).toBeGreaterThan(400);
    expect(today.complete).toBe(true);
    for (const [first, all] of [[inbox, wholeInbox], [upcoming, wholeUpcoming]] as const) {
      expect(first.complete).toBe(false);
      expect(first.tasks.length).toBeGreaterThan(100);
      expect(first.tasks.length).toBeLessThan(all.length);
      expect(ids(first.tasks)).toEqual(ids(all.slice(0, first.tasks.length)));
    }
    // The text-dated tasks due early come first, among the dated ones.
    expect(upcoming.tasks.slice(0, 20).some((t) => Number(t.id.slice(1)) % 50 === 23)).toBe(true);
    expect(upcoming.tasks[0].dueDate).toBeInstanceOf(Date);
  });

  it("walks the open tasks with a due date by position in batches for those due before a time, equal positions split across batches", async () => {
    const walkIndex = (store: IDBObjectStore, before: number, limit: number) => firstDueByDueOrder(store.index("dueOrder"), before, limit, 7);
    const p = provider();
    await p.init();
    const COUNT = 60;
    const before = NOW.getTime() + 2 * DAY;
    // Runs of five equal positions against the id order; a batch of seven splits them.
    await putTasks(COUNT, (i) => ({ sortOrder: Math.floor((COUNT - 1 - i) / 5), completed: i % 4 === 0, dueDate: i % 3 === 0 ? null : new Date(before - (i % 2 === 0 ? 1 : -1)) }));
    const whole = (await p.getTasks()).filter((t) => !t.completed && t.dueDate != null && t.dueDate.getTime() < before);
    const db = await rawOpen();
    const walk = (limit: number) => walkIndex(db.transaction("tasks").objectStore("tasks"), before, limit);
    for (const limit of [1, 3, 8, 1000]) {
      const walked = await walk(limit);
      const found = ids(walked.records);
      expect(found, `limit ${limit}`).toEqual(ids(whole).slice(0, found.length));
      expect(found.length, `limit ${limit}`).toBeGreaterThanOrEqual(Math.min(limit, whole.length));
      expect(walked.whole, `limit ${limit}`).toBe(limit === 1000);
    }
    db.close();
  });

  it("gives Today's first due rows in list order where positions are text, missing or not numbers, without reading every task", async () => {
    const p = provider();
    await p.init();
    const odd = ["2", null, undefined, "x", new Date(5), -1];
    // More due than a first read takes at once, most of them past the first screen.
    await putTasks(900, (i) => ({ sortOrder: i % 97 === 5 ? odd[i % odd.length] : Math.floor(i / 3), dueDate: i % 5 === 4 ? null : new Date(NOW.getTime() - DAY), completed: i % 7 === 0 }));
    const before = new Date(NOW.getTime() + DAY);
    const due = (t: Task) => open(t) && t.dueDate != null && t.dueDate.getTime() < before.getTime();
    const count = vi.spyOn(IDBObjectStore.prototype, "count");
    const firsts = await Promise.all([1, 10, 30].map((limit) => p.getFirstTasks({ order: "sortOrder", within: { dueBefore: before }, keep: due, limit })));
    expect(count).not.toHaveBeenCalled();
    const whole = (await p.getTasks()).filter(due);
    expect(whole.length).toBeGreaterThan(400);
    for (const [i, limit] of [1, 10, 30].entries()) {
      expect(ids(firsts[i].tasks), `limit ${limit}`).toEqual(ids(whole.slice(0, limit)));
      expect(firsts[i].complete).toBe(false);
    }
  });

  it("reads the whole list where the index cannot place every task, and still answers its start", async () => {
    const p = provider();
    await p.init();
    // A sortOrder kept as text: the list places it by its number, the index after every number.
    await putTasks(6, (i) => (i === 5 ? { sortOrder: "2" } : { sortOrder: i * 2 }));
    const first = await p.getFirstTasks({ order: "sortOrder", keep: () => true, limit: 4 });
    expect(ids(first.tasks)).toEqual(["t00000", "t00001", "t00005", "t00002"]);
    expect(first.complete).toBe(false);
    expect((await p.getFirstTasks({ order: "sortOrder", keep: () => true, limit: 6 })).complete).toBe(true);
  });
});
