import { describe, expect, it } from "vitest";
import type { Note, SearchResult } from "../../core/records";
import { clampSelection, headingBefore, paletteCommands, paletteGroups, recentNoteItems, searchItems, visibleItems } from "./palette-items";

const commands = paletteCommands("Linux x86_64");
const note = (id: string, title: string) => ({ id, title }) as Note;
const result = (type: "note" | "task", id: string, title: string): SearchResult => ({ type, id, title, snippet: `…${title}…`, score: 1 });

const recent = recentNoteItems([note("a", "Seneca letters"), note("b", ""), note("c", "Groceries")]);
const found = searchItems([result("note", "s1", "Seneca"), result("task", "t1", "Send invoice"), result("note", "s2", "Body only hit")]);
const labels = (query: string) => visibleItems(query, commands, recent, found).map((i) => i.label);

describe("paletteCommands", () => {
  it("lists the six commands in order with the platform's Mod sign", () => {
    expect(commands.map((c) => [c.id, c.label, c.shortcut ?? "", c.icon])).toEqual([
      ["new-note", "New Note", "Ctrl+N", "+"],
      ["go-notes", "Go to Notes", "Ctrl+1", "⊡"],
      ["go-tasks", "Go to Tasks", "Ctrl+2", "☑"],
      ["go-import", "Import Notes", "", "↓"],
      ["go-settings", "Settings", "Ctrl+,", "⚙"],
      ["toggle-sidebar", "Toggle Sidebar", "Ctrl+\\", "⊟"],
    ]);
    expect(paletteCommands("MacIntel")[0].shortcut).toBe("⌘N");
  });
});

describe("visibleItems", () => {
  it.each<[string, string, string[]]>([
    ["empty query: commands then the recent notes", "", [...commands.map((c) => c.label), "Seneca letters", "Untitled", "Groceries"]],
    ["one letter filters commands and recent notes, no results", "g", ["Go to Notes", "Go to Tasks", "Settings", "Toggle Sidebar", "Groceries"]],
    ["two letters: commands and results whose titles hold them", "se", ["Settings", "Seneca", "Send invoice"]],
    ["the filter ignores case", "SEN", ["Seneca", "Send invoice"]],
    ["two spaces filter by two spaces and list no results", "  ", []],
    ["nothing matches", "zzz", []],
  ])("%s", (_name, query, expected) => {
    expect(labels(query)).toEqual(expected);
  });

  it("a task result opens the task list, a note result the note", () => {
    expect(found.map((i) => [i.id, i.action])).toEqual([
      ["search-note-s1", { kind: "navigate", path: "/notes/s1" }],
      ["search-task-t1", { kind: "navigate", path: "/tasks" }],
      ["search-note-s2", { kind: "navigate", path: "/notes/s2" }],
    ]);
  });
});

describe("headingBefore and paletteGroups", () => {
  const words = (h: { glyph: string; text: string } | undefined) => (h ? `${h.glyph} ${h.text}` : undefined);
  it("heads the first note and the first result only", () => {
    const withRecent = visibleItems("", commands, recent, found);
    expect(withRecent.map((_, i) => words(headingBefore(withRecent, i))).filter(Boolean)).toEqual(["📝 Recent Notes"]);
    expect(words(headingBefore(withRecent, 6))).toBe("📝 Recent Notes");
    const onlyResults = visibleItems("sen", commands, recent, found);
    expect(onlyResults.map((_, i) => words(headingBefore(onlyResults, i)))).toEqual(["🔍 Search Results", undefined]);
  });

  it("cuts the list at each heading, every item in one run, indexes kept", () => {
    const cases: [string, string[]][] = [
      ["", ["-:0:6", "Recent Notes:6:" + recent.length]],
      ["sen", ["Search Results:0:2"]],
      ["zzz", []],
    ];
    for (const [query, expected] of cases) {
      const list = visibleItems(query, commands, recent, found);
      const groups = paletteGroups(list);
      expect(groups.map((g) => `${g.heading?.text ?? "-"}:${g.first}:${g.items.length}`)).toEqual(expected);
      expect(groups.flatMap((g) => g.items)).toEqual(list);
    }
  });
});

describe("clampSelection", () => {
  it.each([
    [0, 3, 0],
    [5, 3, 2],
    [-1, 3, 0],
    [2, 0, 0],
  ])("selection %i in a list of %i is %i", (selected, length, expected) => {
    expect(clampSelection(selected, length)).toBe(expected);
  });
});
