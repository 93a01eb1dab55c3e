import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDevApi, DEV_STORE_MISSING, installDevApi, wantsDevApi, type DevWindow } from "./dev-api";
import { IndexedDbProvider } from "./indexeddb-provider";
import { MemoryProvider } from "./memory-provider";

const w = window as unknown as DevWindow;

beforeEach(() => {
  vi.spyOn(console, "info").mockImplementation(() => {});
});
afterEach(() => {
  delete w.__qm;
  delete w.__qm_store;
  delete w.__qm_seedDevData;
  vi.restoreAllMocks();
});

describe("the console interface", () => {
  it("has its functions in order", () => {
    expect(Object.keys(createDevApi())).toEqual([
      "listNotes", "createNote", "getNote", "deleteNote", "listTasks", "createTask", "completeTask", "deleteTask",
      "listTags", "createTag", "deleteTag", "listEvents", "createEvent", "deleteEvent", "resetStore", "checkIntegrity", "seedDevData",
      "navigate", "getCurrentPath",
    ]);
  });

  it.each(["listNotes", "createNote", "listTasks", "completeTask", "listEvents", "resetStore", "checkIntegrity", "seedDevData"] as const)(
    "%s fails without a store",
    async (name) => {
      const api = createDevApi() as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>;
      await expect(api[name]("x", "2025-01-01", "2025-01-02")).rejects.toThrow(DEV_STORE_MISSING);
    },
  );

  it("passes its calls to the store with defaults and parsed dates", async () => {
    installDevApi(new MemoryProvider());
    const api = w.__qm!;
    const note = await api.createNote("Title");
    expect(note).toMatchObject({ title: "Title", content: "", format: "markdown" });
    expect((await api.listNotes()).map((n) => n.id)).toEqual([note.id]);
    const task = await api.createTask("T", undefined, "2025-04-01T10:00:00Z");
    expect(task).toMatchObject({ priority: 2, dueDate: new Date("2025-04-01T10:00:00Z") });
    expect((await api.createTask("no due", 4)).dueDate).toBeNull();
    expect((await api.completeTask(task.id)).completed).toBe(true);
    const tag = await api.createTag("t");
    expect(tag.color).toBeNull();
    const ev = await api.createEvent("E", "2025-04-02T09:00:00Z", "2025-04-02T10:00:00Z", "#fff");
    expect(ev).toMatchObject({ startTime: new Date("2025-04-02T09:00:00Z"), allDay: false, color: "#fff" });
    expect(await api.listEvents("2025-04-03T00:00:00Z")).toEqual([]);
    expect((await api.listEvents("2025-04-02T00:00:00Z", "2025-04-02T23:00:00Z")).map((e) => e.id)).toEqual([ev.id]);
    await api.deleteEvent(ev.id);
    await api.deleteTag(tag.id);
    await api.deleteTask(task.id);
    await api.deleteNote(note.id);
    expect([await api.listEvents(), await api.listTags(), (await api.listTasks()).length, await api.listNotes()]).toEqual([[], [], 1, []]);
    await expect(api.completeTask("gone")).rejects.toThrow("Task gone not found");
  });

  it("resetStore leaves an empty database at the current version", async () => {
    const saved = globalThis.indexedDB;
    globalThis.indexedDB = new IDBFactory();
    try {
      const p = new IndexedDbProvider();
      await p.init();
      await p.createTag("personal", "#228be6", true);
      installDevApi(p);
      await w.__qm!.resetStore();
      expect(await p.getTags()).toEqual([]);
      expect(p.db!.version).toBe(10);
      await p.close();
    } finally {
      globalThis.indexedDB = saved;
    }
  });

  it("seedDevData calls the registered function with the store, or warns", async () => {
    const p = new MemoryProvider();
    installDevApi(p);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await w.__qm!.seedDevData();
    expect(warn).toHaveBeenCalledWith("Dev API: seedDevData not registered. Call registerSeedFn() from app shell.");
    const seed = vi.fn(async (provider) => void (await provider.createNote({ title: "seeded" })));
    w.__qm_seedDevData = seed;
    await w.__qm!.seedDevData();
    expect(seed).toHaveBeenCalledWith(p);
    expect((await p.getNotes()).map((n) => n.title)).toEqual(["seeded"]);
  });

  it.each([
    ["?devapi", true],
    ["?devapi=0", true],
    ["?a=1&devapi=", true],
    ["?devapix=1", false],
    ["", false],
  ])("wantsDevApi(%j) is %s", (search, expected) => {
    expect(wantsDevApi(search)).toBe(expected);
  });
});
