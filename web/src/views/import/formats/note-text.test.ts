import { describe, expect, it } from "vitest";
import { readFrontMatterTags, splitFrontMatter } from "./front-matter";
import { deriveTitle, extractBearTags, extractInlineTags } from "./note-text";

describe("splitFrontMatter", () => {
  it.each([
    ["LF", "---\ntitle: Trip notes\ntags: [travel, Work]\n---\nHello #World and #work/plans"],
    ["CR LF", "---\r\ntitle: Trip notes\r\ntags: [travel, Work]\r\n---\r\nHello #World and #work/plans"],
  ])("reads %s front matter and leaves only the body", (_name, text) => {
    const { metadata, content } = splitFrontMatter(text);
    expect(metadata.title).toBe("Trip notes");
    expect(metadata.tags).toBe("[travel, Work]");
    expect(content).toBe("Hello #World and #work/plans");
  });

  it.each([
    ["no opening fence", "title: x\n---\nbody"],
    ["no closing fence", "---\ntitle: x\nbody"],
    ["fence not at the start", "\n---\ntitle: x\n---\n"],
  ])("has no front matter with %s", (_name, text) => {
    const { metadata, content } = splitFrontMatter(text);
    expect(Object.keys(metadata)).toEqual([]);
    expect(content).toBe(text);
  });

  it("keeps quotes, ignores list items and lets a later key win", () => {
    const { metadata } = splitFrontMatter('---\ntitle: "Quoted"\n- item\n  nested: no\nkey:\ntitle: Later\n__proto__: odd\n---\n');
    expect(metadata.title).toBe("Later");
    expect(metadata.key).toBeUndefined();
    expect(metadata.nested).toBeUndefined();
    expect(metadata.__proto__).toBe("odd");
    expect(splitFrontMatter('---\ntitle: "Quoted"\n---\n').metadata.title).toBe('"Quoted"');
  });

  it("reads front-matter tags from tags, else tag", () => {
    expect(readFrontMatterTags({ tags: "[travel, Work]" })).toEqual(["travel", "work"]);
    expect(readFrontMatterTags({ tags: "", tag: "#One two,,three" })).toEqual(["one", "two", "three"]);
    expect(readFrontMatterTags({})).toEqual([]);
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
  ])("inline tags of %j", (text, names) => {
    expect(extractInlineTags(text)).toEqual(names);
  });

  it.each([
    ["Notes #work/projects/alpha.", ["work/projects/alpha.", "work", "work/projects"]],
    ["# Title #x\n## Sub #y\nbody#inline", ["inline"]],
    ["#a #A #a/b", ["a", "a/b"]],
  ])("Bear tags of %j", (text, names) => {
    expect(extractBearTags(text)).toEqual(names);
  });
});
