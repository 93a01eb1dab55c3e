import { describe, it, expect } from "vitest";
import type { Note } from "../../core/records";
import { buildNoteFilter, createLatestGate, pinnedFirst, SORT_CHOICES, sortLabel, toggleTag, type NotesQueryState } from "./notes-query";

const base: NotesQueryState = { search: "", selectedFolder: null, selectedTags: [], sortBy: "updated", sortOrder: "desc" };

describe("buildNoteFilter", () => {
  it.each([
    ["defaults: only the sort", base, { sortBy: "updated", sortOrder: "desc" }],
    ["search text, spaces kept", { ...base, search: " ab " }, { sortBy: "updated", sortOrder: "desc", search: " ab " }],
    ["a folder", { ...base, selectedFolder: "f1" }, { sortBy: "updated", sortOrder: "desc", folderId: "f1" }],
    ["tags", { ...base, selectedTags: ["t1", "t2"], sortBy: "title", sortOrder: "asc" }, { sortBy: "title", sortOrder: "asc", tagIds: ["t1", "t2"] }],
  ] as const)("%s", (_name, state, expected) => {
    expect(buildNoteFilter(state)).toEqual(expected);
  });
});

describe("sort choices", () => {
  it("split each value into sortBy and sortOrder", () => {
    for (const c of SORT_CHOICES) expect(c.value).toBe(`${c.sortBy}-${c.sortOrder}`);
    expect(SORT_CHOICES.map((c) => c.label)).toEqual(["Recent", "Oldest", "Newest", "Created first", "A → Z", "Z → A"]);
  });

  it.each([
    ["title", "desc", "Z → A"],
    ["created", "asc", "Created first"],
    ["title", "sideways", "Recent"],
    ["weight", "asc", "Recent"],
  ])("label of %s-%s is %s", (by, order, label) => {
    expect(sortLabel(by, order)).toBe(label);
  });
});

describe("pinnedFirst", () => {
  it("puts pinned notes first, each group in the store's order", () => {
    const n = (title: string, pinned: boolean) => ({ title, pinned }) as Note;
    const out = pinnedFirst([n("a", false), n("b", true), n("c", false), n("d", true), n("e", false)]);
    expect(out.map((x) => x.title)).toEqual(["b", "d", "a", "c", "e"]);
  });
});

describe("toggleTag", () => {
  it.each([
    [[], "a", ["a"]],
    [["a", "b"], "c", ["a", "b", "c"]],
    [["a", "b", "c"], "b", ["a", "c"]],
  ])("%j toggling %s gives %j", (selected, id, expected) => {
    expect(toggleTag(selected, id)).toEqual(expected);
  });
});

describe("createLatestGate", () => {
  it("keeps only the newest ticket current", () => {
    const gate = createLatestGate();
    const first = gate.begin();
    const second = gate.begin();
    expect([gate.isCurrent(first), gate.isCurrent(second)]).toEqual([false, true]);
  });
});
