import { describe, expect, it } from "vitest";
import type { CalendarEvent, Note, Tag, Task } from "../../core/records";
import { compareTasks, selectionCountsLine, selectTagItems } from "./tag-selection";

const tag = (id: string, name: string): Tag => ({ id, name, color: null, createdAt: new Date(0) });
const note = (title: string, tagIds: string[], updated: string) => ({ id: title, title, tagIds, updatedAt: new Date(updated) }) as Note;
const task = (title: string, tagIds: string[], completed = false, due: string | null = null) =>
  ({ id: title, title, tagIds, completed, dueDate: due ? new Date(due) : null }) as Task;
const event = (title: string, tagIds: string[], start: string) => ({ id: title, title, tagIds, startTime: new Date(start) }) as CalendarEvent;

const tags = [tag("w", "work"), tag("m", "work/meetings"), tag("d", "work/meetings/daily"), tag("h", "home"), tag("p", "work/plans")];
const lists = {
  tags,
  notes: [note("A", ["w"], "2026-01-01"), note("B", ["w", "m"], "2026-01-03"), note("C", ["h"], "2026-01-05"), note("D", ["d"], "2026-01-02")],
  tasks: [task("done", ["m"], true), task("undated", ["w"]), task("late", ["p"], false, "2026-02-10"), task("soon", ["w"], false, "2026-02-01")],
  events: [event("standup", ["m"], "2026-01-10T09:00"), event("review", ["w"], "2026-01-05T14:00")],
};
const titles = (records: { title: string }[]) => records.map((r) => r.title);

describe("selectTagItems", () => {
  it("lists every record under the path once, in each list's order, and the direct sub-tags", () => {
    const s = selectTagItems("work", lists);
    expect(titles(s.notes)).toEqual(["B", "D", "A"]);
    expect(titles(s.events)).toEqual(["review", "standup"]);
    expect(titles(s.tasks)).toEqual(["soon", "late", "undated", "done"]);
    expect(s.subTags.map((t) => t.name)).toEqual(["work/meetings", "work/plans"]);
    expect(selectionCountsLine(s)).toBe("3 notes · 4 tasks · 2 events");
  });

  it("a path no tag reaches lists nothing; singular forms for one", () => {
    const none = selectTagItems("projects", lists);
    expect(selectionCountsLine(none)).toBe("0 notes · 0 tasks · 0 events");
    const one = selectTagItems("work/meetings/daily", { ...lists, tasks: [task("t", ["d"])], events: [event("e", ["d"], "2026-01-01")] });
    expect(selectionCountsLine(one)).toBe("1 note · 1 task · 1 event");
  });
});

describe("compareTasks", () => {
  it("keeps the loaded order among open undated tasks", () => {
    const loaded = [task("b", []), task("a", []), task("c", [], true), task("d", [])];
    expect(titles([...loaded].sort(compareTasks))).toEqual(["b", "a", "d", "c"]);
  });
});
