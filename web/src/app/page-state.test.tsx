import { createRoot, createEffect } from "solid-js";
import { describe, expect, it } from "vitest";
import { probeContext } from "../test-kit/probe-context";
import { defaultPageState, PageStateProvider, usePageState } from "./page-state";

function mountPageState() {
  return probeContext(PageStateProvider, usePageState);
}

describe("defaultPageState", () => {
  it.each([
    [new Date(2026, 0, 5, 0, 0, 1), "2026-01-05"],
    // Late in the local evening: the local day, never the UTC one.
    [new Date(2026, 11, 31, 23, 59, 59), "2026-12-31"],
  ])("starts the calendar on the local day of %s", (now, key) => {
    expect(defaultPageState(now)).toEqual({
      notes: { search: "", selectedFolder: null, selectedTags: [], showOrganize: true, sortBy: "updated", sortOrder: "desc" },
      calendar: { viewMode: "month", selectedDate: key },
      tasks: { activeTab: "inbox" },
    });
  });
});

describe("PageStateProvider", () => {
  it("merges each setter's fields into its own part only, replacing lists whole", () => {
    const [state, { setNotes, setCalendar, setTasks }] = mountPageState();
    const today = state.calendar.selectedDate;
    setNotes({ selectedTags: ["a", "b"], search: "plan" });
    setNotes({ selectedTags: ["c"] });
    setCalendar({ viewMode: "week" });
    setTasks({ activeTab: "today" });
    expect(JSON.parse(JSON.stringify(state))).toEqual({
      notes: { search: "plan", selectedFolder: null, selectedTags: ["c"], showOrganize: true, sortBy: "updated", sortOrder: "desc" },
      calendar: { viewMode: "week", selectedDate: today },
      tasks: { activeTab: "today" },
    });
  });

  it("updates a reader of one field when that field changes, and not for other fields", () => {
    const [state, { setNotes }] = mountPageState();
    const seen: string[] = [];
    createRoot(() => createEffect(() => seen.push(state.notes.search)));
    setNotes({ sortBy: "title" });
    setNotes({ search: "x" });
    expect(seen).toEqual(["", "x"]);
  });

  it("starts every provider from the page-load defaults, not from another provider's changes", () => {
    const [, first] = mountPageState();
    first.setTasks({ activeTab: "done" });
    const [second] = mountPageState();
    expect(second.tasks.activeTab).toBe("inbox");
  });
});
