import { beforeEach, describe, expect, it } from "vitest";
import { MemoryProvider } from "./memory-provider";
import { findOrCreateTag, parseQuickAdd, TASK_LIST_QUICK_ADD, TODAY_QUICK_ADD, uniqueIds } from "./quick-add";

describe("parseQuickAdd", () => {
  describe("Today's dialect", () => {
    it.each([
      ["Call Anna #work #Work #errands", { title: "Call Anna", tagNames: ["work", "Work", "errands"] }],
      ["  #idea  ", { title: "#idea", tagNames: ["idea"] }],
      ["Plan #to-do list", { title: "Plan -do list", tagNames: ["to"] }],
      ["Read #book_club notes #2025", { title: "Read  notes", tagNames: ["book_club", "2025"] }],
      ["Bake #café bread", { title: "Bake  bread", tagNames: ["café"] }],
      ["No tags here", { title: "No tags here", tagNames: [] }],
      ["Price # 5", { title: "Price # 5", tagNames: [] }],
      ["", null],
      ["   ", null],
    ])("%j", (text, parsed) => {
      expect(parseQuickAdd(text, TODAY_QUICK_ADD)).toEqual(parsed);
    });
  });

  describe("the task list's dialect", () => {
    it.each([
      ["Buy milk #errands #Home-Office", { title: "Buy milk", tagNames: ["errands", "Home-Office"] }],
      ["#errands", null],
      ["  #a #b  ", null],
      ["Plan #to-do list", { title: "Plan list", tagNames: ["to-do"] }],
      ["Read   #book_club\tnotes #2025", { title: "Read notes", tagNames: ["book_club", "2025"] }],
      ["Bake #café bread #Straße #日本", { title: "Bake bread", tagNames: ["café", "Straße", "日本"] }],
      ["Pay #errands rent #Errands", { title: "Pay rent", tagNames: ["errands", "Errands"] }],
      ["Price # 5", { title: "Price # 5", tagNames: [] }],
      ["", null],
    ])("%j", (text, parsed) => {
      expect(parseQuickAdd(text, TASK_LIST_QUICK_ADD)).toEqual(parsed);
    });
  });

  it("reads the same line twice alike (the patterns keep no position between calls)", () => {
    const line = "Water plants #home";
    expect(parseQuickAdd(line, TASK_LIST_QUICK_ADD)).toEqual(parseQuickAdd(line, TASK_LIST_QUICK_ADD));
  });
});

describe("findOrCreateTag", () => {
  let provider: MemoryProvider;
  beforeEach(async () => {
    provider = new MemoryProvider();
    await provider.init();
  });
  const palette = ["#111111", "#222222", "#333333"];

  it("finds a tag ignoring case without writing", async () => {
    const errands = await provider.createTag("Errands", null);
    const result = await findOrCreateTag(provider, [errands], "errands", palette);
    expect(result).toEqual({ tag: errands, created: false });
    expect(await provider.getTags()).toHaveLength(1);
  });

  it("creates a missing tag as typed, coloured by the count of the given tags", async () => {
    const tags = [await provider.createTag("a", null), await provider.createTag("b", null)];
    const more = [...tags, ...tags];
    const { tag, created } = await findOrCreateTag(provider, more, "Home-Office", palette);
    expect(created).toBe(true);
    expect([tag.name, tag.color]).toEqual(["Home-Office", palette[4 % 3]]);
    expect((await provider.getTags()).map((t) => t.name)).toEqual(["a", "b", "Home-Office"]);
  });

  it("uniqueIds keeps the first of each id in order", () => {
    expect(uniqueIds(["b", "a", "b", "c", "a"])).toEqual(["b", "a", "c"]);
  });
});
