// Date-only due dates keep their calendar day: in both providers, across the schema step that
// gives older records their day, across a restore of a backup made in another zone, and after
// the profile itself is opened in another zone. Runs in several zones (see scripts/test).
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshProviderEachTest, PROVIDERS } from "./__fixtures__/providers";
import { buildOldDatabase } from "./__fixtures__/old-databases";
import { inferDueDay, isDueDay } from "./due-day";
import { DUE_DAY_ZONE_KEY } from "./idb-due-days";
import { toDateKey } from "./ids";
import { toStored } from "./index-keys";
import { IndexedDbProvider } from "./indexeddb-provider";
import type { DataProvider } from "./provider";
import type { Task } from "./records";
import { parseBackup, restoreBackup } from "./restore";

const T0 = new Date("2026-12-10T12:00:00.000Z");
/** Midnight of Saturday 19 December 2026 in Auckland (UTC+13 then): still Friday in UTC and west of it. */
const AUCKLAND_SATURDAY = new Date("2026-12-18T11:00:00.000Z");

describe("due day keys and the instants older versions stored", () => {
  it.each([
    ["2026-12-19", true],
    ["2024-02-29", true],
    ["2025-02-29", false],
    ["2026-13-01", false],
    ["2026-12-9", false],
    ["", false],
    [20261219, false],
    [null, false],
  ])("isDueDay(%j) is %s", (value, expected) => {
    expect(isDueDay(value)).toBe(expected);
  });

  it.each([
    ["local start of the day", new Date(2026, 11, 19), "2026-12-19"],
    ["local end of the day (Today's quick add)", new Date(2026, 11, 19, 23, 59, 59, 999), "2026-12-19"],
    ["a time of its own", new Date(2026, 11, 19, 10, 30), null],
    ["one millisecond after midnight", new Date(2026, 11, 19, 0, 0, 0, 1), null],
    ["an unreadable date", new Date(Number.NaN), null],
    ["no date", null, null],
  ])("%s", (_, due, expected) => {
    expect(inferDueDay(due)).toBe(expected);
  });
});

describe.each(PROVIDERS)("due days in $name", ({ make }) => {
  let p: DataProvider;
  freshProviderEachTest(make, T0, (made) => (p = made));

  const dueOf = (t: Task) => ({ dueDay: t.dueDay ?? null, day: toDateKey(t.dueDate), midnight: t.dueDate?.getHours() === 0 && t.dueDate.getMinutes() === 0 });

  it("a due day is its local midnight; a due time or a clear drops the day", async () => {
    const dated = await p.createTask({ title: "day", dueDay: "2026-12-19" });
    const timed = await p.createTask({ title: "timed", dueDate: new Date(2026, 11, 19, 15, 30) });
    // A key that names no day is not a due day: the instant given beside it stands.
    const bad = await p.createTask({ title: "bad", dueDay: "2026-02-30", dueDate: new Date(2026, 11, 20, 9) });
    expect(dueOf(dated)).toEqual({ dueDay: "2026-12-19", day: "2026-12-19", midnight: true });
    expect((await p.getTask(dated.id))!.dueDay).toBe("2026-12-19");
    expect(timed.dueDay).toBeUndefined();
    expect(timed.dueDate).toEqual(new Date(2026, 11, 19, 15, 30));
    expect(bad.dueDay).toBeUndefined();
    expect(bad.dueDate).toEqual(new Date(2026, 11, 20, 9));

    const moved = await p.updateTask(dated.id, { dueDay: "2026-12-24" });
    expect(dueOf(moved)).toEqual({ dueDay: "2026-12-24", day: "2026-12-24", midnight: true });
    const madeTimed = await p.updateTask(dated.id, { dueDate: new Date(2026, 11, 24, 18) });
    expect(madeTimed.dueDay).toBeUndefined();
    expect(madeTimed.dueDate).toEqual(new Date(2026, 11, 24, 18));
    const dayAgain = await p.updateTask(timed.id, { dueDay: "2026-12-21" });
    const cleared = await p.updateTask(dayAgain.id, { dueDate: null });
    expect(cleared).toMatchObject({ dueDate: null });
    expect(cleared.dueDay).toBeUndefined();
    // A patch of other fields keeps the day.
    expect((await p.updateTask(moved.id, { title: "renamed", dueDay: "2026-12-24" })).dueDay).toBe("2026-12-24");
  });

  it("lists a due day's task by its day: in the due-from and due-by reads", async () => {
    const sat = await p.createTask({ title: "sat", dueDay: "2026-12-19" });
    const fri = await p.createTask({ title: "fri", dueDay: "2026-12-18" });
    const from = (await p.getFirstTasks({ order: "dueDate", dueFrom: new Date(2026, 11, 19), within: "open", keep: () => true, limit: 10 })).tasks;
    expect(from.map((t) => t.id)).toEqual([sat.id]);
    const by = await p.getTasks({ dueBy: new Date(2026, 11, 18, 23, 59, 59, 999), completed: false });
    expect(by.map((t) => t.id)).toEqual([fri.id]);
  });

  it("a task added with another zone's instant for its due day is due that day here", async () => {
    const task = { id: "x", title: "x", description: "", completed: false, completedAt: null, priority: 2, dueDate: AUCKLAND_SATURDAY, dueDay: "2026-12-19", recurrence: null, tagIds: [], parentId: null, sortOrder: 0, createdAt: T0, updatedAt: T0 };
    await p.addMissing({ tasks: [task] });
    expect((await p.getTask("x"))!.dueDate).toEqual(new Date(2026, 11, 19));
  });
});

const TRIP_ID = "7e1a0c3b9d2f4e6a8b5c1";

/** A backup file's text holding one task, as a build of `schemaVersion` wrote it. */
function backupText(schemaVersion: number, task: Record<string, unknown>): string {
  const base = { id: TRIP_ID, title: "Trip", description: "", completed: false, completedAt: null, priority: 2, recurrence: null, tagIds: [], parentId: null, sortOrder: 0, createdAt: "2026-12-01T00:00:00.000Z", updatedAt: "2026-12-01T00:00:00.000Z" };
  const stores = { notes: [], tasks: [{ ...base, ...task }], tags: [], folders: [], links: [], noteTemplates: [], taskTemplates: [], workflowTemplates: [], events: [], _settings: [] };
  return JSON.stringify({ formatVersion: 1, schemaVersion, appVersion: "1.1.0", exportedAt: "2026-12-01T00:00:00.000Z", stores, stats: {} });
}

describe.each(PROVIDERS)("restoring due dates into $name", ({ make }) => {
  let p: DataProvider;
  freshProviderEachTest(make, T0, (made) => (p = made));

  it.each([
    // Written in Auckland with its day: Saturday wherever it is restored.
    ["a due day written in another zone", 7, { dueDate: AUCKLAND_SATURDAY.toISOString(), dueDay: "2026-12-19" }, "2026-12-19", "2026-12-19"],
    // A newer backup's task without a day has a time of its own, even at a local midnight.
    ["a due time of its own", 7, { dueDate: new Date(2026, 11, 19).toISOString() }, null, "2026-12-19"],
    // An older backup's date-only due date, written in this zone: its local midnight gives the day.
    ["an older date-only due date of this zone", 6, { dueDate: new Date(2026, 11, 19).toISOString() }, "2026-12-19", "2026-12-19"],
    ["an older end-of-day due date of this zone", 6, { dueDate: new Date(2026, 11, 19, 23, 59, 59, 999).toISOString() }, "2026-12-19", "2026-12-19"],
    // An older backup does not say where it was written: the local day of the instant.
    ["an older due date of an unknown zone", 6, { dueDate: "2026-12-18T11:27:00.000Z" }, null, toDateKey(new Date("2026-12-18T11:27:00.000Z"))],
    ["an older task without a due date", 6, { dueDate: null }, null, ""],
  ])("%s", async (_, schema, fields, dueDay, shownDay) => {
    await restoreBackup(p, parseBackup(backupText(schema, fields)));
    const [task] = await p.getTasks();
    expect(task.dueDay ?? null).toBe(dueDay);
    expect(toDateKey(task.dueDate)).toBe(shownDay);
    if (dueDay) expect(task.dueDate).toEqual(new Date(`${dueDay}T00:00:00`));
  });

  it("a restored due day's task is in the reads from its day on", async () => {
    await restoreBackup(p, parseBackup(backupText(7, { dueDate: AUCKLAND_SATURDAY.toISOString(), dueDay: "2026-12-19" })));
    const from = await p.getFirstTasks({ order: "dueDate", dueFrom: new Date(2026, 11, 19), within: "open", keep: () => true, limit: 10 });
    expect(from.tasks.map((t) => t.id)).toEqual([TRIP_ID]);
  });
});

describe("the IndexedDB store across versions and zones", () => {
  let factory: IDBFactory;
  const opened: IndexedDbProvider[] = [];
  beforeEach(() => {
    factory = new IDBFactory();
    vi.spyOn(console, "info").mockImplementation(() => {});
  });
  afterEach(async () => {
    for (const p of opened.splice(0)) await p.close();
    vi.restoreAllMocks();
  });
  const start = async () => {
    const p = new IndexedDbProvider({ factory, storage: { setItem: () => {} } });
    opened.push(p);
    await p.init();
    return p;
  };
  const raw = (): Promise<IDBDatabase> =>
    new Promise((resolve, reject) => {
      const r = factory.open("quillmoor");
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  const readAll = async (store: string, index?: string): Promise<Record<string, unknown>[]> => {
    const db = await raw();
    try {
      const os = db.transaction(store).objectStore(store);
      const r = index ? os.index(index).getAll() : os.getAll();
      return await new Promise((resolve, reject) => {
        r.onsuccess = () => resolve(r.result as Record<string, unknown>[]);
        r.onerror = () => reject(r.error);
      });
    } finally {
      db.close();
    }
  };
  const v6Task = (id: string, dueDate: Date | string | null) => {
    const task = { id, title: id, description: "", completed: false, completedAt: null, priority: 2, dueDate, recurrence: null, tagIds: [], parentId: null, sortOrder: 5, createdAt: "2026-12-01T00:00:00.000Z", updatedAt: "2026-12-01T00:00:00.000Z" };
    // The keys version 6 stored, written out here rather than by today's code.
    return { ...task, ...(dueDate == null ? { undatedOrder: 5 } : { openDue: new Date(dueDate).getTime() }) };
  };

  it("the upgrade from version 6 gives each older date-only due date its day, and leaves due times alone", async () => {
    const cases: [string, Date | string | null, string | null][] = [
      ["midnight", new Date(2026, 11, 19), "2026-12-19"],
      ["midnight-text", new Date(2026, 11, 20).toISOString(), "2026-12-20"],
      ["end-of-day", new Date(2026, 11, 21, 23, 59, 59, 999), "2026-12-21"],
      ["timed", new Date(2026, 11, 19, 10, 30), null],
      ["undated", null, null],
    ];
    await buildOldDatabase(factory, 6, { tasks: cases.map(([id, due]) => v6Task(id, due)) });
    const p = await start();
    const byId = new Map((await p.getTasks()).map((t) => [t.id, t]));
    for (const [id, due, day] of cases) {
      const task = byId.get(id)!;
      expect([id, task.dueDay ?? null]).toEqual([id, day]);
      // A due day is its local midnight (the end-of-day one too); a due time keeps its instant.
      const instant = day ? new Date(`${day}T00:00:00`) : due == null ? null : new Date(due);
      expect([id, task.dueDate?.getTime() ?? null]).toEqual([id, instant?.getTime() ?? null]);
    }
    // What is stored is what is read, index keys included.
    for (const stored of await readAll("tasks")) {
      if (cases.some(([id]) => id === stored.id)) expect(stored).toEqual(toStored("tasks", { ...stored, dueDate: byId.get(stored.id as string)!.dueDate }));
    }
    // The index over due days holds the date-only tasks alone.
    const indexed = (await readAll("tasks", "dueDay")).map((r) => r.id as string);
    expect(indexed.filter((id) => byId.has(id) && cases.some(([c]) => c === id)).sort()).toEqual(["end-of-day", "midnight", "midnight-text"]);
    // The older records (the fixture's own) survive the step too.
    expect(byId.get("b00000000000400000001")!.title).toBe("Old task");
  });

  it("a due day written in another zone is moved to this zone's midnight when the profile opens here", async () => {
    await (await start()).close();
    opened.length = 0;
    // As a build in Auckland left it: that zone's midnight as the due instant and index key.
    const db = await raw();
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(["tasks", "_meta"], "readwrite");
      const task = { id: "sat", title: "sat", description: "", completed: false, completedAt: null, priority: 2, dueDate: AUCKLAND_SATURDAY, dueDay: "2026-12-19", recurrence: null, tagIds: [], parentId: null, sortOrder: 0, createdAt: T0, updatedAt: T0 };
      tx.objectStore("tasks").put({ ...task, openDue: AUCKLAND_SATURDAY.getTime() });
      tx.objectStore("_meta").put({ key: DUE_DAY_ZONE_KEY, zone: "Pacific/Auckland" });
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error);
    });
    db.close();

    const p = await start();
    const localSaturday = new Date(2026, 11, 19);
    const [stored] = await readAll("tasks");
    expect(stored).toEqual(toStored("tasks", { ...stored, dueDate: localSaturday }));
    expect(stored.openDue).toBe(localSaturday.getTime());
    const from = await p.getFirstTasks({ order: "dueDate", dueFrom: localSaturday, within: "open", keep: () => true, limit: 10 });
    expect(from.tasks.map((t) => [t.id, toDateKey(t.dueDate)])).toEqual([["sat", "2026-12-19"]]);
    const zone = (await readAll("_meta")).find((m) => m.key === DUE_DAY_ZONE_KEY);
    expect(zone).toEqual({ key: DUE_DAY_ZONE_KEY, zone: Intl.DateTimeFormat().resolvedOptions().timeZone });
  });
});
