import { describe, expect, it } from "vitest";
import type { Tag } from "../../core/records";
import { badgeCount, buildTagTree, countTagIds, rollUpTagCounts, splitTagPath, tagAndDescendantIds, tagPageHref, tagPathFromParam, type TagNode } from "./tag-tree";

const tag = (id: string, name: string, color: string | null = null): Tag => ({ id, name, color, createdAt: new Date(0) });

/** The tree as "path[tag id]" lines, indented by depth. */
function outline(nodes: TagNode[], depth = 0): string[] {
  return nodes.flatMap((n) => [`${"  ".repeat(depth)}${n.fullPath}[${n.tag?.id ?? "-"}]`, ...outline(n.children, depth + 1)]);
}

describe("splitTagPath", () => {
  it.each([
    ["work", ["work"]],
    ["work/meetings", ["work", "meetings"]],
    ["/work//meetings/", ["work", "meetings"]],
    ["", []],
  ])("%j", (name, segments) => expect(splitTagPath(name)).toEqual(segments));
});

describe("buildTagTree", () => {
  it("makes intermediate levels for a child without a parent tag, sorted by name at every level", () => {
    const tree = buildTagTree([tag("1", "projects/beta"), tag("2", "projects/alpha"), tag("3", "home"), tag("4", "projects/alpha/x")]);
    expect(outline(tree)).toEqual(["home[3]", "projects[-]", "  projects/alpha[2]", "    projects/alpha/x[4]", "  projects/beta[1]"]);
  });

  it("puts a name with empty segments under its cleaned path; a later tag of that path wins", () => {
    const tree = buildTagTree([tag("a", "work/"), tag("b", "work/meetings"), tag("c", "/work//meetings")]);
    expect(outline(tree)).toEqual(["work[a]", "  work/meetings[c]"]);
  });
});

describe("rollUpTagCounts", () => {
  const tags = [tag("w", "work"), tag("m", "work/meetings"), tag("x", "misc")];
  const notes = [{ tagIds: ["w"] }, { tagIds: ["w", "m"] }, { tagIds: ["gone"] }];

  it("rolls counts up to the parents; a record with two tags of one branch counts twice above them", () => {
    const roots = buildTagTree(tags);
    rollUpTagCounts(roots, countTagIds(notes), countTagIds([{ tagIds: ["m"] }]), countTagIds([{ tagIds: ["x"] }]));
    const work = roots.find((n) => n.name === "work")!;
    expect([work.noteCount, work.taskCount, work.eventCount, badgeCount(work)]).toEqual([3, 1, 0, 4]);
    expect(badgeCount(work.children[0])).toBe(2);
    expect(badgeCount(roots.find((n) => n.name === "misc")!)).toBe(1);
  });

  it("counts no events when they are absent, and ids of missing tags reach no node", () => {
    const roots = buildTagTree(tags);
    rollUpTagCounts(roots, countTagIds(notes), new Map());
    expect(roots.map((n) => [n.name, badgeCount(n)])).toEqual([
      ["misc", 0],
      ["work", 3],
    ]);
    expect(countTagIds(notes).get("gone")).toBe(1);
  });
});

describe("tagAndDescendantIds", () => {
  it("takes the tag and those below it, not a sibling sharing the prefix", () => {
    const tags = [tag("1", "work"), tag("2", "work/meetings"), tag("3", "workshop"), tag("4", "work/meetings/weekly")];
    expect(tagAndDescendantIds("work", tags)).toEqual(["1", "2", "4"]);
    expect(tagAndDescendantIds("work/meetings", tags)).toEqual(["2", "4"]);
    expect(tagAndDescendantIds("projects", tags)).toEqual([]);
  });
});

describe("tag addresses", () => {
  it.each([
    ["work%2Fmeetings", "work/meetings"],
    ["100%25", "100%"],
    ["100%", "100%"],
    ["50%off", "50%off"],
    ["%E0%A4%A", "%E0%A4%A"],
    ["caf%C3%A9", "café"],
  ])("%s reads as %s", (param, path) => expect(tagPathFromParam(param)).toBe(path));

  it("encodes the path as one component", () => {
    expect(tagPageHref("work/ideas")).toBe("/tags/work%2Fideas");
    expect(tagPathFromParam(tagPageHref("100% sure").slice("/tags/".length))).toBe("100% sure");
  });
});
