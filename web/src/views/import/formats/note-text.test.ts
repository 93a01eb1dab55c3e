import { describe, expect, it } from "vitest";
import { frontMatterTitle, readFrontMatterTags, splitFrontMatter } from "./front-matter";
import { deriveTitle, extractBearTags, extractInlineTags } from "./note-text";

describe("splitFrontMatter", () => {
  it.each([
    ["LF", "---\ntitle: Trip notes\ntags: [travel, Work]\n---\nHello #World and #work/plans"],
    ["CR LF", "---\r\ntitle: Trip notes\r\ntags: [travel, Work]\r\n---\r\nHello #World and #work/plans"],
    ["the empty line the export writes", "---\ntitle: Trip notes\ntags: [travel, Work]\n---\n\nHello #World and #work/plans"],
  ])("reads %s front matter and leaves only the body", (_name, text) => {
    const { metadata, content } = splitFrontMatter(text);
    expect(metadata.title).toBe("Trip notes");
    expect(metadata.tags).toEqual(["travel", "Work"]);
    expect(content).toBe("Hello #World and #work/plans");
  });

  it.each([
    ["no opening fence", "title: x\n---\nbody"],
    ["no closing fence", "---\ntitle: x\nbody"],
    ["fence not at the start", "\n---\ntitle: x\n---\n"],
    ["an unclosed list", "---\ntags: [a, b\n---\nbody"],
    ["a line that is no YAML", "---\ntitle: a: b: [\n---\nbody"],
    ["a block that is a list", "---\n- a\n- b\n---\nbody"],
    ["a block that is a sentence", "---\nJust words\n---\nbody"],
  ])("keeps the whole text with %s", (_name, text) => {
    const { metadata, content } = splitFrontMatter(text);
    expect(Object.keys(metadata)).toEqual([]);
    expect(content).toBe(text);
  });

  it("reads YAML values: quotes unwrapped, dates as text, own keys only, the block's one blank line dropped", () => {
    const { metadata, content } = splitFrontMatter('---\ntitle: "A: b"\ndate: 2024-05-01\n__proto__: odd\n---\n\n\nbody');
    expect(frontMatterTitle(metadata)).toBe("A: b");
    expect(metadata.date).toBe("2024-05-01");
    expect(Object.keys(metadata)).toEqual(["title", "date", "__proto__"]);
    expect(content).toBe("\nbody");
    expect(frontMatterTitle({ title: 2024 })).toBe("2024");
    expect(frontMatterTitle({ title: ["x"] })).toBe("");
  });

  it.each([
    ["a block list", { tags: ["project", "area/work"] }, ["project", "area/work"]],
    ["an inline list with a quoted #", { tags: ["plan", "#Work"] }, ["plan", "work"]],
    ["one text", { tags: "#One two,,three" }, ["one", "two", "three"]],
    ["tag when tags is empty", { tags: "", tag: "solo" }, ["solo"]],
    ["numbers and nothing else", { tags: [2024, null, { a: 1 }] }, ["2024"]],
    ["no entry", {}, []],
  ])("reads front-matter tags from %s", (_name, metadata, names) => {
    expect(readFrontMatterTags(metadata)).toEqual(names);
  });
});

describe("deriveTitle", () => {
  it.each([
    ["a single-# heading", "intro\n# Plan  \nmore", "x.md", "Plan"],
    ["not a ## heading", "## Plan", "x.md", "## Plan"],
    ["# with two spaces", "#  Plan", "x.md", "Plan"],
    ["the first non-blank line", "\n  \n  First line  \n", "x.md", "First line"],
    ["skipping --- lines", "---\nReal", "x.md", "Real"],
    ["a CR LF heading", "# Plan\r\nbody", "x.md", "Plan"],
    ["the file name of an empty file", "", "notes.txt", "notes"],
    ["the file name in any case", "  ", "Ideas.MARKDOWN", "Ideas"],
  ])("takes %s", (_name, content, file, title) => {
    expect(deriveTitle(content, file)).toBe(title);
  });

  it("cuts a long first line to 100 characters", () => {
    const line = "a".repeat(150);
    expect(deriveTitle(line, "x.md")).toBe("a".repeat(100));
  });
});

describe("tags", () => {
  it.each([
    ["Hello #World and #work/plans", ["world", "work/plans"]],
    ["#tag first\n#second line", ["second"]],
    ["x#y #1x #éa #ok-now_2 #ok", ["ok-now_2", "ok"]],
    ["#café is #café", ["café"]],
    ["a #Work and #work", ["work"]],
    ["```\n#define MAX 10\n```\n~~~~\n#tilde\n~~~~\n#after", ["after"]],
    ["an unclosed fence\n```\n#inside", []],
    ["text\n\n    #indented code\n\n\tx #tabbed\n#after", ["after"]],
    ["- item\n\n    #nested list text", ["nested"]],
    ["a `#span` and ``#two `x` #ticks`` and #real", ["real"]],
    ["an unmatched ` #open tick", ["open"]],
    ["a colour `#ff0000` in code, #ff0000 in prose", ["ff0000"]],
    ['<span style="color: #ccc">grey #words</span> <!-- #hidden -->', ["words"]],
    ['<div class="x" data-c=" #attr">\ninside #block\n</div>', ["block"]],
    ["an escaped \\#hash and #real", ["real"]],
    ["CR LF\r\n```\r\n#define X\r\n```\r\n#after", ["after"]],
  ])("inline tags of %j", (text, names) => {
    expect(extractInlineTags(text)).toEqual(names);
  });

  it.each([
    ["Notes #work/projects/alpha.", ["work/projects/alpha.", "work", "work/projects"]],
    ["# Title #x\n## Sub #y\nbody#inline", ["inline"]],
    ["#a #A #a/b", ["a", "a/b"]],
    ["x\r\n```\r\n#define X\r\n```\r\n`#span` #kept", ["kept"]],
    ['<p style="color:#ccc">x</p> #kept\n\n    #code', ["kept"]],
  ])("Bear tags of %j", (text, names) => {
    expect(extractBearTags(text)).toEqual(names);
  });
});
