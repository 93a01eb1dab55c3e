import { describe, expect, it } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import type { DataProvider } from "../../core/provider";
import { parseImport } from "./formats/parsers";
import { pickedFile } from "./formats/__fixtures__/import-files";
import { folderChain, ImportStoreError, storeImport } from "./run-import";

async function memoryStore(): Promise<MemoryProvider> {
  const provider = new MemoryProvider();
  await provider.init();
  return provider;
}

const vault = () => [
  pickedFile("Vault/a.md", "# a\nLinks to [[b]] and [[Nowhere]] #work"),
  pickedFile("Vault/Projects/b.md", "# b\nBack to [[A]]"),
  pickedFile("Vault/Projects/2024/c.md", "# c"),
];

async function importVault(provider: DataProvider, options = { extractTags: true, preserveFolders: true }) {
  const parsed = await parseImport("obsidian", vault(), { extractTags: options.extractTags });
  return storeImport(provider, parsed, options);
}

describe("storeImport", () => {
  it("recreates the vault's folders and places each note", async () => {
    const provider = await memoryStore();
    expect(await importVault(provider)).toEqual({ tags: 1, folders: 2, notes: 3 });
    const folders = await provider.getFolders();
    const projects = folders.find((f) => f.name === "Projects");
    const year = folders.find((f) => f.name === "2024");
    expect(projects?.parentId).toBeNull();
    expect(year?.parentId).toBe(projects?.id);
    const place = Object.fromEntries((await provider.getNotes()).map((n) => [n.title, n.folderId]));
    expect(place).toEqual({ a: null, b: projects?.id, c: year?.id });
  });

  it("makes a second tree on a second import and never reuses folders", async () => {
    const provider = await memoryStore();
    await importVault(provider);
    await importVault(provider);
    const folders = await provider.getFolders();
    expect(folders.map((f) => f.name).sort()).toEqual(["2024", "2024", "Projects", "Projects"]);
    expect(await provider.getNotes()).toHaveLength(6);
  });

  it("places nothing in folders when asked not to, and creates no tag when tags are off", async () => {
    const provider = await memoryStore();
    const before = (await provider.getTags()).length;
    await importVault(provider, { extractTags: false, preserveFolders: false });
    expect(await provider.getFolders()).toEqual([]);
    expect(await provider.getTags()).toHaveLength(before);
    expect((await provider.getNotes()).every((n) => n.folderId === null && n.tagIds.length === 0)).toBe(true);
  });

  it("matches tag names exactly, letter case included", async () => {
    const provider = await memoryStore();
    const existing = await provider.createTag("Work", "#228be6");
    await importVault(provider);
    const work = (await provider.getTags()).filter((t) => t.name.toLowerCase() === "work");
    expect(work.map((t) => [t.name, t.color])).toEqual([["Work", "#228be6"], ["work", null]]);
    const a = (await provider.getNotes()).find((n) => n.title === "a");
    expect(a?.tagIds).not.toContain(existing.id);
  });

  it("links imported notes to each other by title, as saving them would", async () => {
    const provider = await memoryStore();
    await importVault(provider);
    const byTitle = Object.fromEntries((await provider.getNotes()).map((n) => [n.title, n.id]));
    const fromA = await provider.getLinks("note", byTitle.a);
    const fromB = await provider.getLinks("note", byTitle.b);
    expect(fromA.map((l) => [l.targetId, l.label])).toEqual([[byTitle.b, "b"]]);
    // "[[A]]" named the file a.md: its text now names that note by its title.
    expect(fromB.map((l) => [l.targetId, l.label])).toEqual([[byTitle.a, "a"]]);
  });

  it("reports what a storage failure left created and what not", async () => {
    const provider = await memoryStore();
    provider.createFolder = () => Promise.reject(new Error("disk full"));
    const parsed = await parseImport("obsidian", vault(), { extractTags: true });
    const failure = await storeImport(provider, parsed, { extractTags: true, preserveFolders: true }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ImportStoreError);
    expect(failure).toMatchObject({ created: { tags: 1, folders: 0, notes: 0 }, notCreated: 3 });
    expect(await provider.getNotes()).toEqual([]);
  });

  it.each([
    ["plan.md", []],
    ["Vault/plan.md", []],
    ["Vault/A/B/plan.md", ["A", "B"]],
  ])("folder chain of %j", (path, chain) => {
    expect(folderChain(path)).toEqual(chain);
  });
});
