import { describe, it, expect, beforeEach } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import type { Folder } from "../../core/records";
import { deleteFolderTree, moveFolder } from "./folder-ops";

let store: MemoryProvider;
beforeEach(async () => {
  store = new MemoryProvider();
  await store.init();
});

/** Folder names as a nested outline: "A>[B>[C]]", for comparing structure, not ids. */
function outline(folders: Folder[], parentId: string | null = null): string {
  const ids = new Set(folders.map((f) => f.id));
  return folders
    .filter((f) => (parentId === null ? f.parentId === null || !ids.has(f.parentId) : f.parentId === parentId))
    .map((f) => {
      const inner = outline(folders, f.id);
      return inner ? `${f.name}>[${inner}]` : f.name;
    })
    .join(",");
}

async function tree() {
  const a = await store.createFolder("A");
  const child = await store.createFolder("Child", a.id);
  const grand = await store.createFolder("Grand", child.id);
  const b = await store.createFolder("B");
  const na = await store.createNote({ title: "in A", folderId: a.id });
  const nc = await store.createNote({ title: "in Child", folderId: child.id });
  const ng = await store.createNote({ title: "in Grand", folderId: grand.id });
  return { a, child, grand, b, na, nc, ng };
}

describe("moveFolder", () => {
  it("moves a folder with its subtree under the target, keeping every id and every note in place", async () => {
    const t = await tree();
    const trashed = await store.createNote({ title: "trashed in Grand", folderId: t.grand.id });
    await store.updateNote(trashed.id, { archived: true });
    const notesBefore = await Promise.all([t.na, t.nc, t.ng, trashed].map((n) => store.getNote(n.id)));

    const moved = await moveFolder(store, await store.getFolders(), t.a.id, t.b.id);

    const folders = await store.getFolders();
    expect(outline(folders)).toBe("B>[A>[Child>[Grand]]]");
    expect(folders.map((f) => f.id).sort()).toEqual([t.a.id, t.child.id, t.grand.id, t.b.id].sort());
    expect(moved).toEqual({ ...t.a, parentId: t.b.id });
    expect(await Promise.all([t.na, t.nc, t.ng, trashed].map((n) => store.getNote(n.id)))).toEqual(notesBefore);
  });

  it("moves a subfolder to the top level under its own id", async () => {
    const t = await tree();
    const moved = await moveFolder(store, await store.getFolders(), t.child.id, null);
    expect(moved!.id).toBe(t.child.id);
    expect(outline(await store.getFolders())).toBe("A,Child>[Grand],B");
  });

  it.each([
    ["onto itself", (t: Awaited<ReturnType<typeof tree>>) => [t.a.id, t.a.id]],
    ["onto its own grandchild", (t: Awaited<ReturnType<typeof tree>>) => [t.a.id, t.grand.id]],
    ["an unknown folder", (t: Awaited<ReturnType<typeof tree>>) => ["missing", t.b.id]],
    ["no dragged id", (t: Awaited<ReturnType<typeof tree>>) => ["", t.b.id]],
  ])("refuses a move %s and writes nothing", async (_name, pick) => {
    const t = await tree();
    const before = await store.getFolders();
    const [from, to] = pick(t);
    expect(await moveFolder(store, before, from, to)).toBeNull();
    expect(await store.getFolders()).toEqual(before);
    expect((await store.getNote(t.ng.id))!.folderId).toBe(t.grand.id);
  });
});

describe("deleteFolderTree", () => {
  it("deletes the folder and everything below it, and leaves notes and other folders alone", async () => {
    const t = await tree();
    await deleteFolderTree(store, await store.getFolders(), t.a.id);
    expect((await store.getFolders()).map((f) => f.name)).toEqual(["B"]);
    expect((await store.getNote(t.ng.id))!.folderId).toBe(t.grand.id);
    expect((await store.getNotes()).map((n) => n.title).sort()).toEqual(["in A", "in Child", "in Grand"]);
  });
});
