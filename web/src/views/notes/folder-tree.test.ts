import { describe, it, expect } from "vitest";
import type { Folder } from "../../core/records";
import { buildFolderTree, descendantIds, hasSubfolders, isSelfOrBelow, type FolderNode } from "./folder-tree";

const folder = (id: string, parentId: string | null, sortOrder: number): Folder => ({
  id,
  name: id.toUpperCase(),
  parentId,
  sortOrder,
  createdAt: new Date(0),
});

/** The tree as nested id lists, easy to compare. */
const shape = (nodes: FolderNode[]): unknown[] =>
  nodes.map((n) => (n.children.length ? [n.folder.id, shape(n.children)] : n.folder.id));

describe("buildFolderTree", () => {
  it("nests children under parents and orders every level by sortOrder", () => {
    const folders = [folder("c", "a", 5), folder("a", null, 2), folder("b", null, 1), folder("d", "a", 3), folder("e", "d", 0)];
    expect(shape(buildFolderTree(folders))).toEqual(["b", ["a", [["d", ["e"]], "c"]]]);
  });

  it("keeps the loaded order on sortOrder ties", () => {
    const folders = [folder("x", null, 1), folder("y", null, 1), folder("w", null, 0)];
    expect(shape(buildFolderTree(folders))).toEqual(["w", "x", "y"]);
  });

  it("shows a folder whose parent no longer exists at the top level", () => {
    const folders = [folder("a", null, 0), folder("orphan", "gone", 1), folder("own", "own", 2)];
    expect(shape(buildFolderTree(folders))).toEqual(["a", "orphan", "own"]);
  });
});

describe("folder relations", () => {
  const folders = [folder("a", null, 0), folder("b", "a", 1), folder("c", "b", 2), folder("d", "a", 3), folder("z", null, 4)];

  it("lists every folder below, at every depth, and nothing else", () => {
    expect(descendantIds(folders, "a").sort()).toEqual(["b", "c", "d"]);
    expect(descendantIds(folders, "c")).toEqual([]);
  });

  it("tells whether a folder has subfolders", () => {
    expect([hasSubfolders(folders, "a"), hasSubfolders(folders, "c"), hasSubfolders(folders, "z")]).toEqual([true, false, false]);
  });

  it.each([
    ["the folder itself", "a", "a", true],
    ["a grandchild", "c", "a", true],
    ["a sibling", "z", "a", false],
    ["the parent", "a", "b", false],
    ["an unknown target", "nowhere", "a", false],
  ])("%s: isSelfOrBelow(%s, %s) is %s", (_n, target, of, expected) => {
    expect(isSelfOrBelow(folders, target, of)).toBe(expected);
  });

  it("stops on a cycle of parents", () => {
    const cyclic = [folder("p", "q", 0), folder("q", "p", 1)];
    expect(isSelfOrBelow(cyclic, "p", "x")).toBe(false);
  });
});
