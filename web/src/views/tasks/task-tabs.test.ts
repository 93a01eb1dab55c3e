import { afterEach, describe, expect, it } from "vitest";
import type { Task } from "../../core/records";
import { dayBounds, tabCounts, tasksForTab, TASK_TABS, type TaskTabId } from "./task-tabs";

const zoneAtStart = process.env.TZ;
afterEach(() => {
  process.env.TZ = zoneAtStart;
});

let serial = 0;
/** A task record with what the tabs read; everything else plain. */
function task(fields: Partial<Task> & { title: string }): Task {
  const created = new Date(2026, 0, 1);
  return {
    id: `task${++serial}`,
    description: "",
    completed: false,
    completedAt: null,
    priority: 2,
    dueDate: null,
    recurrence: null,
    tagIds: [],
    parentId: null,
    sortOrder: serial,
    createdAt: created,
    updatedAt: created,
    ...fields,
  };
}

describe("the tabs", () => {
  const now = new Date(2026, 2, 24, 10, 0);
  const bounds = dayBounds(now);
  const tasks = [
    task({ title: "later", dueDate: new Date(2026, 3, 3) }),
    task({ title: "unsorted" }),
    task({ title: "last night", dueDate: new Date(2026, 2, 23, 22, 0) }),
    task({ title: "tonight", dueDate: new Date(2026, 2, 24, 23, 59) }),
    task({ title: "tomorrow first", dueDate: new Date(2026, 2, 25, 0, 0) }),
    task({ title: "a subtask", parentId: "task2" }),
    task({ title: "tomorrow second", dueDate: new Date(2026, 2, 25, 0, 0) }),
    task({ title: "done old", completed: true, completedAt: null, updatedAt: new Date(2026, 2, 20) }),
    task({ title: "done with a due date", completed: true, completedAt: new Date(2026, 2, 22), dueDate: new Date(2026, 2, 24) }),
    task({ title: "done recently", completed: true, completedAt: null, updatedAt: new Date(2026, 2, 23) }),
  ];
  const titles = (tab: TaskTabId) => tasksForTab(tasks, tab, bounds).map((t) => t.title);

  it.each([
    ["inbox", ["unsorted", "a subtask"]],
    ["today", ["last night", "tonight"]],
    ["upcoming", ["tomorrow first", "tomorrow second", "later"]],
    ["completed", ["done recently", "done with a due date", "done old"]],
  ] as const)("%s holds and orders its tasks", (tab, expected) => {
    expect(titles(tab)).toEqual(expected);
  });

  it("puts every task in exactly one tab and counts them", () => {
    const all = TASK_TABS.flatMap((tab) => tasksForTab(tasks, tab.id, bounds).map((t) => t.id));
    expect([...all].sort()).toEqual(tasks.map((t) => t.id).sort());
    expect(tabCounts(tasks, bounds)).toEqual({ inbox: 2, today: 2, upcoming: 3, completed: 3 });
  });

  it("leaves the loaded list as it was", () => {
    const before = tasks.map((t) => t.id);
    tasksForTab(tasks, "upcoming", bounds);
    tasksForTab(tasks, "completed", bounds);
    expect(tasks.map((t) => t.id)).toEqual(before);
  });
});

describe("dayBounds", () => {
  it.each([
    ["Europe/Berlin", new Date("2026-03-27T12:00:00+01:00"), "2026-04-03T00:00:00+02:00"],
    ["America/New_York", new Date("2026-03-05T12:00:00-05:00"), "2026-03-12T00:00:00-04:00"],
    ["America/New_York", new Date("2026-10-30T12:00:00-04:00"), "2026-11-06T00:00:00-05:00"],
  ])("in %s counts a week ahead in calendar days across a clock change", (zone, now, weekAhead) => {
    process.env.TZ = zone;
    const bounds = dayBounds(now);
    expect(bounds.weekAhead.getTime()).toBe(new Date(weekAhead).getTime());
    expect([bounds.today.getHours(), bounds.tomorrow.getHours(), bounds.dayAfter.getHours()]).toEqual([0, 0, 0]);
  });
});
