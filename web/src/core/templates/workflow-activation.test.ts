import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryProvider } from "../memory-provider";
import type { DataProvider } from "../provider";
import type { TaskSpec, WorkflowTemplate } from "../records";
import { resolveTemplatePlaceholders } from "./placeholders";
import { seedBuiltInWorkflowTemplates } from "./seeding";
import { activateWorkflowTemplate, collectTaskTagNames, countsBackFromDate } from "./workflow-activation";

const NOW = new Date(2026, 2, 10, 15, 45);
// The trip date asked for: two weeks ahead, at local midnight as the date field gives it.
const TRIP = new Date(2026, 2, 24);
const beforeTrip = (n: number) => new Date(2026, 2, 24 - n);

async function builtIn(store: DataProvider, name: string): Promise<WorkflowTemplate> {
  return (await seedBuiltInWorkflowTemplates(store)).find((w) => w.name === name)!;
}

function item(title: string, tagNames: string[], dueDateOffset: string | null = null, subtasks: TaskSpec[] = []): TaskSpec {
  return { title, priority: 2, dueDateOffset, tagNames, subtasks };
}

describe("activateWorkflowTemplate", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(NOW);
  });
  afterEach(() => vi.useRealTimers());

  it("creates the travel planner's tag, task tree with due dates before the trip, note and links", async () => {
    const store = new MemoryProvider();
    const travel = await builtIn(store, "Travel Planner");
    const result = await activateWorkflowTemplate(store, travel, TRIP);

    const tags = await store.getTags();
    expect(tags.map(({ id: _i, createdAt: _c, ...rest }) => rest)).toEqual([{ name: "travel", color: "#3b82f6" }]);
    expect(result.tagIds).toEqual([tags[0].id]);

    const tasks = await store.getTasks();
    expect(tasks.map((t) => t.id)).toEqual(result.taskIds);
    const packId = tasks[4].id;
    expect(tasks.map((t) => [t.title, t.priority, t.dueDate, t.tagIds, t.parentId])).toEqual([
      ["✈️ Book flights", 3, beforeTrip(14), [tags[0].id], null],
      ["🏨 Book accommodation", 3, beforeTrip(14), [tags[0].id], null],
      ["🚗 Arrange transport", 2, beforeTrip(7), [tags[0].id], null],
      ["📋 Travel insurance", 2, beforeTrip(7), [tags[0].id], null],
      ["🧳 Pack bags", 2, beforeTrip(1), [tags[0].id], null],
      ["Passport / ID", 3, null, [], packId],
      ["Phone charger", 2, null, [], packId],
      ["Medications", 3, null, [], packId],
      ["Toiletries", 1, null, [], packId],
      ["Clothes", 1, null, [], packId],
    ]);

    const note = (await store.getNote(result.noteId))!;
    expect(note).toMatchObject({
      title: "Travel Planner",
      content: resolveTemplatePlaceholders(travel.noteTemplate.content, "Travel Planner"),
      format: "markdown",
      folderId: null,
      tagIds: [tags[0].id],
      dailyDate: null,
    });
    expect(note.content.startsWith("# Trip: Travel Planner\n\n**Dates:** \n")).toBe(true);
    expect((await store.getNotes()).map((n) => n.id)).toEqual([note.id]);

    const links = await store.getLinks("note", note.id);
    expect(links.map((l) => [l.sourceType, l.sourceId, l.targetType, l.targetId, l.label])).toEqual(
      result.taskIds.map((id) => ["note", note.id, "task", id, null]),
    );
  });

  it.each([
    ["a trip in five days: what would be overdue is due today", new Date(2026, 2, 15), [new Date(2026, 2, 10), new Date(2026, 2, 10), new Date(2026, 2, 14)]],
    ["no date given (this moment): nothing is overdue", undefined, [new Date(2026, 2, 10), new Date(2026, 2, 10), new Date(2026, 2, 10)]],
    ["a trip date in the past", new Date(2026, 2, 1), [new Date(2026, 2, 10), new Date(2026, 2, 10), new Date(2026, 2, 10)]],
  ])("%s", async (_name, trip, [flights, transport, pack]) => {
    const store = new MemoryProvider();
    await activateWorkflowTemplate(store, await builtIn(store, "Travel Planner"), trip);
    const due = (await store.getTasks()).filter((t) => t.dueDate).map((t) => t.dueDate);
    expect(due).toEqual([flights, flights, transport, transport, pack]);
    expect(due.every((d) => d! >= new Date(2026, 2, 10))).toBe(true);
  });

  it("asks for a date only for workflows whose offsets count back", async () => {
    const store = new MemoryProvider();
    const all = await seedBuiltInWorkflowTemplates(store);
    expect(all.filter(countsBackFromDate).map((w) => w.name)).toEqual(["Travel Planner"]);
    const nested = { ...all[0], taskTemplate: { ...all[0].taskTemplate, tasks: [item("a", [], "2d", [item("b", [], "-1d")])] } };
    expect(countsBackFromDate(nested)).toBe(true);
  });

  it("reuses a tag of exactly the same name and creates one where only the letter case differs", async () => {
    const store = new MemoryProvider();
    const upper = await store.createTag("Travel", "#000000");
    const result = await activateWorkflowTemplate(store, await builtIn(store, "Travel Planner"));
    const tags = await store.getTags();
    expect(tags.map((t) => [t.name, t.color])).toEqual([
      ["Travel", "#000000"],
      ["travel", "#3b82f6"],
    ]);
    expect(result.tagIds).toEqual([tags[1].id]);
    expect(result.tagIds).not.toContain(upper.id);
  });

  it("makes new notes and tasks on every activation but keeps one tag", async () => {
    const store = new MemoryProvider();
    const habits = await builtIn(store, "Habit Tracker");
    const first = await activateWorkflowTemplate(store, habits);
    const second = await activateWorkflowTemplate(store, habits);
    expect(await store.getNotes()).toHaveLength(2);
    expect(await store.getTasks()).toHaveLength(10);
    expect((await store.getTags()).map((t) => [t.name, t.color])).toEqual([["habits", "#10b981"]]);
    expect(second.tagIds).toEqual(first.tagIds);
    expect(second.noteId).not.toBe(first.noteId);
    expect(new Set([...first.taskIds, ...second.taskIds]).size).toBe(10);
  });

  it("collects tag names depth first and gives due dates only for offsets", async () => {
    const tree = item("A", ["a", "b"], "+1m", [item("A1", ["c"], "", [item("A1a", ["habits", "a"], "14")])]);
    expect(collectTaskTagNames(tree)).toEqual(["a", "b", "c", "habits", "a"]);

    const store = new MemoryProvider();
    const workflow: WorkflowTemplate = {
      id: "w",
      createdAt: NOW,
      name: "Mine",
      description: "",
      builtIn: false,
      sortOrder: 40,
      noteTemplate: { name: "Mine", description: "", content: "# {{title}}", category: "lifestyle", tagNames: ["constructor", "b"] },
      taskTemplate: { name: "Mine", description: "", tasks: [tree, item("B", ["d"], "-2w")] },
    };
    const result = await activateWorkflowTemplate(store, workflow);
    const tags = await store.getTags();
    expect(tags.map((t) => [t.name, t.color])).toEqual([
      ["constructor", null],
      ["b", null],
      ["a", null],
      ["c", null],
      ["habits", "#10b981"],
      ["d", null],
    ]);
    expect(result.tagIds).toEqual(tags.map((t) => t.id));
    const tasks = await store.getTasks();
    // Offsets count whole days: each due date is a day, at its local midnight.
    expect(tasks.map((t) => [t.title, t.dueDay ?? null, t.dueDate])).toEqual([
      ["A", "2026-04-10", new Date(2026, 3, 10)],
      ["A1", null, null],
      ["A1a", "2026-03-10", new Date(2026, 2, 10)],
      // Fourteen days before now would be overdue: it is due today.
      ["B", "2026-03-10", new Date(2026, 2, 10)],
    ]);
    expect(tasks.map((t) => t.parentId)).toEqual([null, tasks[0].id, tasks[1].id, null]);
    expect((await store.getNote(result.noteId))!.content).toBe("# Mine");
  });

  it("leaves what it created when a call fails part-way, and reaches the caller", async () => {
    const store = new MemoryProvider();
    const fitness = await builtIn(store, "Fitness Log");
    let calls = 0;
    const failing = new Proxy(store, {
      get(target, key) {
        const value = Reflect.get(target, key);
        if (key !== "createTask") return typeof value === "function" ? value.bind(target) : value;
        return (...args: Parameters<DataProvider["createTask"]>) =>
          ++calls === 3 ? Promise.reject(new Error("disk full")) : target.createTask(...args);
      },
    });
    await expect(activateWorkflowTemplate(failing, fitness)).rejects.toThrow("disk full");
    expect((await store.getTags()).map((t) => t.name)).toEqual(["fitness"]);
    expect((await store.getTasks()).map((t) => t.title)).toEqual(["🏋️ Warm-up (5 min)", "💪 Strength training"]);
    expect(await store.getNotes()).toEqual([]);
  });
});
