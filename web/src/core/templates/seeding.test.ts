import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { IndexedDbProvider } from "../indexeddb-provider";
import { MemoryProvider } from "../memory-provider";
import type { DataProvider } from "../provider";
import { ALL_BUILT_IN_TEMPLATES } from "./built-in-note-templates";
import { seedBuiltInTemplates, seedBuiltInWorkflowTemplates } from "./seeding";
import { BUILT_IN_WORKFLOW_TEMPLATES } from "./workflow-templates";

/** The provider, with the nth call of one operation failing. */
function failingOn(provider: DataProvider, operation: keyof DataProvider, nth: number): DataProvider {
  let calls = 0;
  return new Proxy(provider, {
    get(target, key) {
      const value = Reflect.get(target, key);
      if (typeof value !== "function") return value;
      return (...args: unknown[]) => {
        if (key === operation && ++calls === nth) return Promise.reject(new Error("disk full"));
        return value.apply(target, args);
      };
    },
  });
}

const custom = {
  description: "mine",
  category: "custom",
  tagNames: ["x"],
  builtIn: false,
  sortOrder: 50,
};

describe("seeding the built-in templates", () => {
  it("fills a fresh store once; a second seeding changes nothing", async () => {
    const store = new MemoryProvider();
    const notes = await seedBuiltInTemplates(store);
    const workflows = await seedBuiltInWorkflowTemplates(store);
    expect(notes.map(({ id: _i, createdAt: _c, ...rest }) => rest)).toEqual(ALL_BUILT_IN_TEMPLATES);
    expect(workflows.map(({ id: _i, createdAt: _c, ...rest }) => rest)).toEqual(BUILT_IN_WORKFLOW_TEMPLATES);
    expect(workflows.map((w) => w.sortOrder)).toEqual([30, 31, 32, 33]);

    expect(await seedBuiltInTemplates(store)).toEqual(notes);
    expect(await seedBuiltInWorkflowTemplates(store)).toEqual(workflows);
  });

  it("creates each built-in once when seedings overlap", async () => {
    const store = new MemoryProvider();
    const results = await Promise.all([
      seedBuiltInTemplates(store),
      seedBuiltInWorkflowTemplates(store),
      seedBuiltInTemplates(store),
      seedBuiltInWorkflowTemplates(store),
    ]);
    expect(await store.getNoteTemplates()).toHaveLength(16);
    expect(await store.getWorkflowTemplates()).toHaveLength(4);
    expect(results[2]).toEqual(results[0]);
    expect(results[3]).toEqual(results[1]);
    // Seeding stores of their own runs independently.
    const other = new MemoryProvider();
    await Promise.all([seedBuiltInTemplates(store), seedBuiltInTemplates(other)]);
    expect(await other.getNoteTemplates()).toHaveLength(16);
    expect(await store.getNoteTemplates()).toHaveLength(16);
  });

  it("creates each built-in once when seedings overlap on the persistent store", async () => {
    const store = new IndexedDbProvider({ factory: new IDBFactory(), storage: { setItem() {} } });
    await store.init();
    try {
      await Promise.all([seedBuiltInTemplates(store), seedBuiltInTemplates(store), seedBuiltInWorkflowTemplates(store)]);
      await seedBuiltInWorkflowTemplates(store);
      expect((await store.getNoteTemplates()).map((t) => t.name)).toEqual(ALL_BUILT_IN_TEMPLATES.map((t) => t.name));
      expect((await store.getWorkflowTemplates()).map((t) => t.name)).toEqual(BUILT_IN_WORKFLOW_TEMPLATES.map((t) => t.name));
    } finally {
      await store.close();
    }
  });

  it("brings a stored built-in's text up to date and nothing else of it, and ignores user templates", async () => {
    const store = new MemoryProvider();
    const stale = await store.createNoteTemplate({ ...custom, name: "Gratitude Journal", content: "old", builtIn: true, sortOrder: 99 });
    const user = await store.createNoteTemplate({ ...custom, name: "Free Flow", content: "my own" });
    const notes = await seedBuiltInTemplates(store);

    const gratitude = notes.filter((t) => t.name === "Gratitude Journal");
    const builtInText = ALL_BUILT_IN_TEMPLATES.find((t) => t.name === "Gratitude Journal")!.content;
    expect(gratitude).toEqual([{ ...stale, content: builtInText }]);
    const freeFlow = notes.filter((t) => t.name === "Free Flow");
    expect(freeFlow.map((t) => [t.builtIn, t.content])).toEqual([
      [true, "# {{date}}\n\n"],
      [false, "my own"],
    ]);
    expect(freeFlow[1]).toEqual(user);
    expect(notes).toHaveLength(17);
  });

  it("updates the later of two stored built-ins of one name", async () => {
    const store = new MemoryProvider();
    const first = await store.createNoteTemplate({ ...custom, name: "Free Flow", content: "a", builtIn: true, sortOrder: 1 });
    const second = await store.createNoteTemplate({ ...custom, name: "Free Flow", content: "b", builtIn: true, sortOrder: 2 });
    await seedBuiltInTemplates(store);
    expect(await store.getNoteTemplate(first.id)).toEqual(first);
    expect((await store.getNoteTemplate(second.id))!.content).toBe("# {{date}}\n\n");
    expect((await store.getNoteTemplates()).filter((t) => t.name === "Free Flow")).toHaveLength(2);
  });

  it("stops at a failing call, keeps what it created, and lets a later seeding finish", async () => {
    const store = new MemoryProvider();
    await expect(seedBuiltInTemplates(failingOn(store, "createNoteTemplate", 3))).rejects.toThrow("disk full");
    expect((await store.getNoteTemplates()).map((t) => t.name)).toEqual(["Stoic Journal", "Free Flow"]);
    const failingWorkflows = failingOn(store, "createWorkflowTemplate", 2);
    await expect(seedBuiltInWorkflowTemplates(failingWorkflows)).rejects.toThrow("disk full");
    expect((await store.getWorkflowTemplates()).map((t) => t.name)).toEqual(["Habit Tracker"]);

    expect(await seedBuiltInTemplates(store)).toHaveLength(16);
    expect(await seedBuiltInWorkflowTemplates(failingWorkflows)).toHaveLength(4);
  });
});
