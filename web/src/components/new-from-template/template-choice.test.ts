import { describe, it, expect } from "vitest";
import type { NoteTemplate, WorkflowTemplate } from "../../core/records";
import { templateCountLabel, templatePreview, visibleCards, visibleTabs, type TemplateTab } from "./template-choice";

const note = (name: string, category: string, tagNames: string[] = [], description = ""): NoteTemplate => ({
  id: name,
  name,
  description,
  content: "",
  category,
  tagNames,
  builtIn: true,
  sortOrder: 0,
  createdAt: new Date(0),
});
const workflow = (name: string, tagNames: string[], description = "", tasks = 0): WorkflowTemplate => ({
  id: name,
  name,
  description,
  noteTemplate: { name, description: "", content: "", category: "lifestyle", tagNames },
  taskTemplate: { name, description: "", tasks: Array.from({ length: tasks }, (_, i) => ({ title: `t${i}`, priority: 2, dueDateOffset: null, tagNames: [], subtasks: [] })) },
  builtIn: true,
  sortOrder: 30,
  createdAt: new Date(0),
});

const notes = [note("Stoic Journal", "daily", ["journal"]), note("Meeting Notes", "note", ["meeting"], "Agenda and action items"), note("Grocery List", "lifestyle", ["grocery"])];
const workflows = [workflow("Travel Planner", ["travel"], "Trip planning"), workflow("Pomodoro", ["pomodoro"], "Focus sessions")];

describe("visibleTabs", () => {
  it("shows Workflows only with workflows and a category only with a template of it", () => {
    expect(visibleTabs(notes, workflows)).toEqual(["all", "workflow", "daily", "note", "lifestyle"]);
    expect(visibleTabs([note("Mine", "custom")], [])).toEqual(["all", "custom"]);
    expect(visibleTabs([], [])).toEqual(["all"]);
  });
});

describe("visibleCards", () => {
  const names = (tab: TemplateTab, search: string) => {
    const v = visibleCards(notes, workflows, tab, search);
    return { workflows: v.workflows.map((w) => w.name), notes: v.notes.map((n) => n.name), blank: v.showBlank, count: v.count };
  };

  it.each([
    ["all, no search", "all", "", { workflows: ["Travel Planner", "Pomodoro"], notes: ["Stoic Journal", "Meeting Notes", "Grocery List"], blank: true, count: 5 }],
    ["workflow tab holds no note card, not even blank", "workflow", "", { workflows: ["Travel Planner", "Pomodoro"], notes: [], blank: false, count: 2 }],
    ["a category tab has no blank card", "daily", "", { workflows: [], notes: ["Stoic Journal"], blank: false, count: 1 }],
    ["the note tab keeps the blank card", "note", "", { workflows: [], notes: ["Meeting Notes"], blank: true, count: 1 }],
    ["a workflow's note tag finds it", "all", " TRAVEL ", { workflows: ["Travel Planner"], notes: [], blank: false, count: 1 }],
    ["description matches", "all", "agenda", { workflows: [], notes: ["Meeting Notes"], blank: false, count: 1 }],
    ["a note template's tag matches", "all", "groc", { workflows: [], notes: ["Grocery List"], blank: false, count: 1 }],
    ["no match", "all", "zzz", { workflows: [], notes: [], blank: false, count: 0 }],
    ["spaces only count as an empty search", "all", "   ", { workflows: ["Travel Planner", "Pomodoro"], notes: ["Stoic Journal", "Meeting Notes", "Grocery List"], blank: true, count: 5 }],
  ] as const)("%s", (_name, tab, search, expected) => {
    expect(names(tab, search)).toEqual(expected);
  });
});

describe("footer and preview", () => {
  it.each([[0, "0 templates"], [1, "1 template"], [2, "2 templates"]])("%i reads %s", (n, text) => {
    expect(templateCountLabel(n)).toBe(text);
  });

  it("previews the first four lines that are not blank, as written", () => {
    expect(templatePreview("# {{date}}\n\n  \nA\r\nB\n\nC\nD")).toBe("# {{date}}\nA\nB\nC");
  });
});
