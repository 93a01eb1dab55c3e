import { describe, expect, it } from "vitest";
import { marked, type Token, type Tokens } from "marked";
import {
  ALL_BUILT_IN_TEMPLATES,
  BUILT_IN_LIFESTYLE_TEMPLATES,
  BUILT_IN_NOTE_TEMPLATES,
  BUILT_IN_TEMPLATES,
} from "./built-in-note-templates";
import { BUILT_IN_WORKFLOW_TEMPLATES } from "./workflow-templates";

describe("built-in note templates", () => {
  it("hold the three lists in order, with their categories and sort orders", () => {
    const rows = ALL_BUILT_IN_TEMPLATES.map((t) => [t.sortOrder, t.category, t.name, t.builtIn]);
    expect(rows).toEqual([
      [0, "daily", "Stoic Journal", true],
      [1, "daily", "Free Flow", true],
      [2, "daily", "Gratitude Journal", true],
      [3, "daily", "Productivity Log", true],
      [4, "daily", "Creative Journal", true],
      [5, "daily", "Bullet Journal", true],
      [10, "note", "Meeting Notes", true],
      [11, "note", "Weekly Review", true],
      [12, "note", "Project Brief", true],
      [13, "note", "Decision Log", true],
      [14, "note", "Book Notes", true],
      [15, "note", "1-on-1", true],
      [16, "note", "Daily Standup", true],
      [17, "note", "Brainstorm", true],
      [20, "lifestyle", "Grocery List", true],
      [21, "lifestyle", "Meal Planner", true],
    ]);
    expect(ALL_BUILT_IN_TEMPLATES).toEqual([...BUILT_IN_TEMPLATES, ...BUILT_IN_NOTE_TEMPLATES, ...BUILT_IN_LIFESTYLE_TEMPLATES]);
  });

  const byName = (name: string) => ALL_BUILT_IN_TEMPLATES.find((t) => t.name === name)!;
  it.each([
    ["Free Flow", "# {{date}}\n\n", ["journal"], "Blank canvas — just write"],
    ["Daily Standup", "## Yesterday\n\n- \n\n## Today\n\n- \n\n## Blockers\n\n- \n", ["standup"], "Yesterday, today, blockers"],
    [
      "Book Notes",
      "# {{title}}\n\n**Author:**\n**Started:** {{date}}\n**Rating:** /5\n\n## Key Ideas\n\n- \n\n## Favorite Quotes\n\n> \n\n" +
        "## Takeaways\n\n*What will I do differently after reading this?*\n\n",
      ["book"],
      "Key ideas, quotes, and takeaways",
    ],
    [
      "Grocery List",
      "# Grocery List\n\n## Produce\n- [ ] \n- [ ] \n- [ ] \n\n## Dairy & Eggs\n- [ ] \n- [ ] \n\n## Meat & Protein\n- [ ] \n\n" +
        "## Bakery & Grains\n- [ ] \n- [ ] \n\n## Pantry\n- [ ] \n\n## Frozen\n- [ ] \n\n## Other\n- [ ] \n",
      ["grocery", "list"],
      "Organized shopping list by section",
    ],
  ])("%s has its text, tags and description", (name, content, tagNames, description) => {
    expect(byName(name)).toMatchObject({ content, tagNames, description });
  });

  it("cannot be changed by a caller", () => {
    const stoic = byName("Stoic Journal") as { content: string; tagNames: string[] };
    expect(() => {
      stoic.content = "changed";
    }).toThrow(TypeError);
    expect(() => stoic.tagNames.push("x")).toThrow(TypeError);
  });
});

describe("built-in workflows", () => {
  it("are the four workflows, each with a lifestyle note and a task list of its own name", () => {
    expect(
      BUILT_IN_WORKFLOW_TEMPLATES.map((w) => [w.sortOrder, w.name, w.noteTemplate.name, w.noteTemplate.category, w.taskTemplate.name]),
    ).toEqual([
      [30, "Habit Tracker", "Habit Tracker", "lifestyle", "Habit Tracker"],
      [31, "Fitness Log", "Fitness Log", "lifestyle", "Fitness Log"],
      [32, "Pomodoro", "Pomodoro", "lifestyle", "Pomodoro"],
      [33, "Travel Planner", "Travel Planner", "lifestyle", "Travel Planner"],
    ]);
  });

  it("give the travel planner its offsets and packing subtasks", () => {
    const travel = BUILT_IN_WORKFLOW_TEMPLATES[3];
    const rows = travel.taskTemplate.tasks.map((t) => [t.title, t.priority, t.dueDateOffset, t.tagNames, t.subtasks.length]);
    expect(rows).toEqual([
      ["✈️ Book flights", 3, "-14d", ["travel"], 0],
      ["🏨 Book accommodation", 3, "-14d", ["travel"], 0],
      ["🚗 Arrange transport", 2, "-7d", ["travel"], 0],
      ["📋 Travel insurance", 2, "-7d", ["travel"], 0],
      ["🧳 Pack bags", 2, "-1d", ["travel"], 5],
    ]);
    expect(travel.taskTemplate.tasks[4].subtasks.map((t) => [t.title, t.priority, t.dueDateOffset, t.tagNames])).toEqual([
      ["Passport / ID", 3, null, []],
      ["Phone charger", 2, null, []],
      ["Medications", 3, null, []],
      ["Toiletries", 1, null, []],
      ["Clothes", 1, null, []],
    ]);
    expect(travel.noteTemplate.content.startsWith("# Trip: {{title}}\n\n**Dates:** \n**Destination:** \n\n## Itinerary\n")).toBe(true);
    expect(travel.noteTemplate.content.endsWith("| **Total** |           |        |\n\n## Notes\n\n")).toBe(true);
  });
});

describe("built-in texts as Markdown", () => {
  const texts: [string, string][] = [
    ...ALL_BUILT_IN_TEMPLATES.map((t): [string, string] => [t.name, t.content]),
    ...BUILT_IN_WORKFLOW_TEMPLATES.map((w): [string, string] => [`${w.name} (workflow)`, w.noteTemplate.content]),
  ];
  const LIST_ITEM = /^\s*(?:[-*+]|\d+[.)])(?:\s|$)/;

  function listItems(tokens: Token[]): number {
    let count = 0;
    for (const token of tokens) {
      if (token.type === "list") count += (token as Tokens.List).items.length;
      if ("tokens" in token && token.tokens) count += listItems(token.tokens);
      if (token.type === "list") for (const item of (token as Tokens.List).items) count += listItems(item.tokens);
    }
    return count;
  }

  it.each(texts)("%s: every list line is a list item and no text line turns into a heading", (_name, content) => {
    const tokens = marked.lexer(content);
    const expected = content.split("\n").filter((line) => LIST_ITEM.test(line) && !/^\s*---\s*$/.test(line)).length;
    expect(listItems(tokens)).toBe(expected);
    const underlined = tokens.filter((t) => t.type === "heading" && !t.raw.trimStart().startsWith("#")).map((t) => t.raw);
    expect(underlined).toEqual([]);
  });
});
