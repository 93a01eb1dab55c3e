import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROVIDERS } from "../../core/__fixtures__/providers";
import { MemoryProvider } from "../../core/memory-provider";
import type { DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";
import { extractWikiLinks } from "../../editor/wiki-links";
import type { ImportResult } from "./formats/import-types";
import { parseImport } from "./formats/parsers";
import { pickedFile } from "./formats/__fixtures__/import-files";
import { collectTagNames, folderChain, ImportStoreError, planFolders, storeImport } from "./run-import";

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

/** The notes of a store whose own `getNotes` was replaced. */
const getNotesOf = (provider: MemoryProvider) => MemoryProvider.prototype.getNotes.call(provider);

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
    expect(fromB.map((l) => [l.targetId, l.label])).toEqual([[byTitle.a, "A"]]);
  });

  it("links each of two same-named files from its own folder, and a stored note of that title from neither", async () => {
    const provider = await memoryStore();
    // Stored before the run: a title match would pick it or the first imported "Meeting".
    await provider.createNote({ title: "Meeting", content: "", format: "markdown" });
    const files = [
      pickedFile("Vault/Work/Meeting.md", "Work agenda"),
      pickedFile("Vault/Home/Meeting.md", "Home agenda"),
      pickedFile("Vault/Home/week.md", "See [[Meeting]] and [[Work/Meeting|the work one]]"),
      pickedFile("Vault/Work/week.md", "See [[meeting]]"),
      pickedFile("Vault/top.md", "[[Meeting]] [[Nowhere]]"),
    ];
    const parsed = await parseImport("obsidian", files, { extractTags: true });
    await storeImport(provider, parsed, { extractTags: true, preserveFolders: true });
    const notes = await provider.getNotes();
    const idOf = (content: string) => notes.find((n) => n.content === content)?.id;
    const linksOf = async (content: string) => (await provider.getLinks("note", idOf(content) ?? "")).map((l) => [l.label, l.targetId]);
    // Both files are titled "Meeting"; only the records tell them apart.
    expect(notes.filter((n) => n.title === "Meeting")).toHaveLength(3);
    // One record per title written: the second "[[Meeting]]" of this note (to Work) has none.
    expect(await linksOf("See [[Meeting]] and the work one ([[Meeting]])")).toEqual([["Meeting", idOf("Home agenda")]]);
    expect(await linksOf("See [[meeting]]")).toEqual([["meeting", idOf("Work agenda")]]);
    // From the top both are one folder down: path order picks Home.
    expect(await linksOf("[[Meeting]] [[Nowhere]]")).toEqual([["Meeting", idOf("Home agenda")]]);
  });

  it("reads the stored notes once, before writing any, and imports unlinked when that read fails", async () => {
    const provider = await memoryStore();
    const calls: string[] = [];
    const getNotes = provider.getNotes.bind(provider);
    const createNotes = provider.createNotes.bind(provider);
    provider.createNotes = (inputs) => (calls.push("createNotes"), createNotes(inputs));
    provider.getNotes = (filter) => (calls.push("getNotes"), getNotes(filter));
    await importVault(provider);
    expect(calls).toEqual(["getNotes", "createNotes"]);

    const failing = await memoryStore();
    failing.getNotes = () => Promise.reject(new Error("read failed"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await importVault(failing)).toEqual({ tags: 1, folders: 2, notes: 3 });
    expect(warn).toHaveBeenCalled();
    const a = (await getNotesOf(failing)).find((n) => n.title === "a");
    expect(await failing.getLinks("note", a?.id ?? "")).toEqual([]);
    warn.mockRestore();
  });

  it("reports what a storage failure left created and what not", async () => {
    const provider = await memoryStore();
    provider.createFolders = () => Promise.reject(new Error("disk full"));
    const parsed = await parseImport("obsidian", vault(), { extractTags: true });
    const failure = await storeImport(provider, parsed, { extractTags: true, preserveFolders: true }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ImportStoreError);
    expect(failure).toMatchObject({ created: { tags: 1, folders: 0, notes: 0 }, notCreated: 3 });
    expect(await provider.getNotes()).toEqual([]);
  });

  it.each([
    [[], { folders: [], noteFolder: [] }],
    [
      [[], ["A", "x"], ["B", "x"], ["A"], ["A", "x", "y"]],
      {
        folders: [{ name: "A", parentId: null }, { name: "x", parentIndex: 0 }, { name: "B", parentId: null }, { name: "x", parentIndex: 2 }, { name: "y", parentIndex: 1 }],
        noteFolder: [-1, 1, 3, 0, 4],
      },
    ],
  ])("plans each folder of %j once, parents first", (chains, plan) => {
    expect(planFolders(chains)).toEqual(plan);
  });

  it.each([
    ["plan.md", []],
    ["Vault/plan.md", []],
    ["Vault/A/B/plan.md", ["A", "B"]],
  ])("folder chain of %j", (path, chain) => {
    expect(folderChain(path)).toEqual(chain);
  });
});

/**
 * The store as one tag and one folder call per record left it: the reference the batched run
 * must reproduce.
 */
async function storeOneByOne(provider: DataProvider, result: ImportResult): Promise<void> {
  const stored = await provider.getTags();
  const tagIds = new Map<string, string>();
  for (const name of collectTagNames(result.notes)) {
    tagIds.set(name, stored.find((t) => t.name === name)?.id ?? (await provider.createTag(name)).id);
  }
  const folderIds = new Map<string, string>();
  const inputs = [];
  for (const parsed of result.notes) {
    let key = "";
    let parentId: string | null = null;
    for (const name of folderChain(parsed.relativePath)) {
      key += `/${name}`;
      const id: string = folderIds.get(key) ?? (await provider.createFolder(name, parentId)).id;
      folderIds.set(key, id);
      parentId = id;
    }
    inputs.push({ ...parsed.note, tagIds: parsed.extractedTags.map((t) => tagIds.get(t) as string), folderId: parentId });
  }
  const notes: Note[] = await provider.createNotes(inputs);
  const byTitle = new Map<string, string>();
  for (const n of [...notes, ...(await provider.getNotes())]) if (!byTitle.has(n.title.toLowerCase())) byTitle.set(n.title.toLowerCase(), n.id);
  for (const note of notes) {
    for (const title of extractWikiLinks(note.content)) {
      const targetId = byTitle.get(title.toLowerCase());
      if (targetId) await provider.createLink({ sourceType: "note", sourceId: note.id, targetType: "note", targetId, label: title });
    }
  }
}

/** What a user sees of a store, without ids: folders by position with their paths, notes with their places, tags and links. */
async function storeShape(provider: DataProvider) {
  const folders = await provider.getFolders();
  const path = (id: string | null): string => {
    const f = folders.find((x) => x.id === id);
    return f ? `${path(f.parentId)}/${f.name}` : "";
  };
  const tags = await provider.getTags();
  const notes = await provider.getNotes();
  const title = (id: string) => notes.find((n) => n.id === id)?.title;
  const shaped = await Promise.all(
    notes.map(async (n) => ({
      title: n.title,
      content: n.content,
      folder: path(n.folderId),
      tags: n.tagIds.map((id) => tags.find((t) => t.id === id)?.name),
      // One store hands links out in id order: compare them as a set.
      links: (await provider.getLinks("note", n.id)).map((l) => `${title(l.targetId)}|${l.label}`).sort(),
    })),
  );
  return {
    folders: folders.map((f) => [f.sortOrder, path(f.id)]),
    tags: tags.map((t) => [t.name, t.color]).sort(),
    notes: shaped.sort((a, b) => a.title.localeCompare(b.title)),
  };
}

describe.each(PROVIDERS)("storeImport on $name, against one call per tag and folder", ({ make }) => {
  beforeEach(() => vi.spyOn(console, "info").mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());
  const files = () => [
    pickedFile("Vault/root.md", "# root\n[[Leaf]] and [[twin]] and [[Old]] #work #new"),
    pickedFile("Vault/A/x/leaf.md", "# leaf\n#new #work #deep/er"),
    pickedFile("Vault/B/x/twin.md", "# twin\nSame folder name [[root]] #Work"),
    pickedFile("Vault/A/a.md", "# a\n#deep/er"),
    pickedFile("Vault/A/x/y/z.md", "# z"),
  ];

  it("leaves the same folders, tags, notes and links", async () => {
    const shapes = [];
    for (const run of [storeOneByOne, (p: DataProvider, r: ImportResult) => storeImport(p, r, { extractTags: true, preserveFolders: true })]) {
      const provider = await make();
      // A stored tag to reuse, a stored folder to number after and a stored note to link to.
      await provider.createTag("work", "#228be6");
      await provider.createFolder("Existing");
      await provider.createNote({ title: "Old" });
      await run(provider, await parseImport("obsidian", files(), { extractTags: true }));
      shapes.push(await storeShape(provider));
      await provider.close();
    }
    expect(shapes[1]).toEqual(shapes[0]);
    // The reference really made the nested, same-named folders this compares.
    expect(shapes[0].folders).toEqual([[0, "/Existing"], [1, "/A"], [2, "/A/x"], [3, "/B"], [4, "/B/x"], [5, "/A/x/y"]]);
  });
});
