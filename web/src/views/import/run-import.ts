// An import run: the parsed notes become tags, folders, notes and their wiki-link records.
import type { DataProvider } from "../../core/provider";
import type { FolderInput, Note } from "../../core/records";
import { extractWikiLinks } from "../../editor/wiki-links";
import type { ImportedNote, ImportResult } from "./formats/import-types";

/** Notes written per transaction. */
const NOTE_BATCH = 500;

/** The two options of the Import page. */
export interface ImportRunOptions {
  extractTags: boolean;
  preserveFolders: boolean;
}

/** What a run had created when it ended. */
export interface ImportCounts {
  tags: number;
  folders: number;
  notes: number;
}

/**
 * A storage failure that ended a run. Everything counted in `created` stays in the store;
 * `notCreated` notes of the result were not imported.
 */
export class ImportStoreError extends Error {
  constructor(
    readonly created: ImportCounts,
    readonly notCreated: number,
    readonly failure: unknown,
  ) {
    super(`The import stopped: ${failure instanceof Error ? failure.message : String(failure)}`);
    this.name = "ImportStoreError";
  }
}

/**
 * The folder chain of a parsed note: its relative path without the picked folder (the first
 * part) and the file's name (the last). A file picked by itself has none.
 */
export function folderChain(relativePath: string): string[] {
  const parts = relativePath.split("/");
  return parts.length < 3 ? [] : parts.slice(1, -1);
}

/** Distinct tag names of all notes, in the order of the notes and, within a note, of its names. */
export function collectTagNames(notes: readonly ImportedNote[]): string[] {
  const names = new Set<string>();
  for (const n of notes) for (const t of n.extractedTags) names.add(t);
  return [...names];
}

/**
 * The folders a run makes for the notes' folder chains, each once, in the order they are first
 * met, a parent before its children; and for each note the index of its folder (-1 for none).
 */
export function planFolders(chains: readonly string[][]): { folders: FolderInput[]; noteFolder: number[] } {
  const folders: FolderInput[] = [];
  const indexOf = new Map<string, number>();
  const noteFolder = chains.map((chain) => {
    let key = "";
    let parent = -1;
    for (const name of chain) {
      // A name holds no "/" (it is one part of a path), so the joined chain names one folder.
      key += `/${name}`;
      let index = indexOf.get(key);
      if (index === undefined) {
        index = folders.length;
        folders.push(parent < 0 ? { name, parentId: null } : { name, parentIndex: parent });
        indexOf.set(key, index);
      }
      parent = index;
    }
    return parent;
  });
  return { folders, noteFolder };
}

/**
 * Stores a parsed result: tags first (an exact-case name match reuses a stored tag), then the
 * folders of this run (never reusing stored ones), each kind in one write, then the notes in
 * batches, then the link records of their wiki links, one awaited call after another. Throws `ImportStoreError` when a
 * call fails.
 */
export async function storeImport(provider: DataProvider, result: ImportResult, options: ImportRunOptions): Promise<ImportCounts> {
  const created: ImportCounts = { tags: 0, folders: 0, notes: 0 };
  const notes: Note[] = [];
  const linkTitles = result.notes.map((parsed) => extractWikiLinks(parsed.note.content));
  // The titles stored before the run are read before it writes: reading them after would read
  // every imported note back, bodies and all.
  const storedTitles = linkTitles.some((titles) => titles.length > 0) ? await readStoredTitles(provider) : null;
  try {
    const tagIds = new Map<string, string>();
    if (options.extractTags) {
      const stored = new Map<string, string>();
      for (const t of await provider.getTags()) if (!stored.has(t.name)) stored.set(t.name, t.id);
      const fresh: string[] = [];
      for (const name of collectTagNames(result.notes)) {
        const existing = stored.get(name);
        if (existing === undefined) fresh.push(name);
        else tagIds.set(name, existing);
      }
      const made = await provider.createTags(fresh);
      made.forEach((tag, i) => tagIds.set(fresh[i], tag.id));
      created.tags = made.length;
    }

    const noteFolders: (string | null)[] = [];
    if (options.preserveFolders) {
      const plan = planFolders(result.notes.map((n) => folderChain(n.relativePath)));
      const made = await provider.createFolders(plan.folders);
      created.folders = made.length;
      for (const index of plan.noteFolder) noteFolders.push(index < 0 ? null : made[index].id);
    } else {
      for (let i = 0; i < result.notes.length; i++) noteFolders.push(null);
    }
    // Notes go in batches, each one write: an import of thousands costs a few transactions, and a
    // failure keeps the batches written before it.
    for (let start = 0; start < result.notes.length; start += NOTE_BATCH) {
      const batch = result.notes.slice(start, start + NOTE_BATCH).map((parsed, i) => ({
        ...parsed.note,
        tagIds: options.extractTags ? parsed.extractedTags.map((t) => tagIds.get(t) as string) : [],
        folderId: noteFolders[start + i],
      }));
      notes.push(...(await provider.createNotes(batch)));
      created.notes = notes.length;
    }
  } catch (failure) {
    throw new ImportStoreError(created, result.notes.length - created.notes, failure);
  }
  if (storedTitles) await linkImportedNotes(provider, notes, result.notes, linkTitles, storedTitles);
  return created;
}

/** Each stored note's title, lower-cased, with its id, in storage order; null when the read fails. */
async function readStoredTitles(provider: DataProvider): Promise<[string, string][] | null> {
  try {
    return (await provider.getNotes()).map((n) => [n.title.toLowerCase(), n.id]);
  } catch (failure) {
    console.warn("Import: reading the stored notes' titles failed, so no links are made:", failure);
    return null;
  }
}

/**
 * Makes the link records of the imported notes: one per wiki-link title of each note. A title
 * the parser resolved to a file of the run leads to that file's note (two notes of one title stay
 * apart); any other leads, as saving the note would, to a note of that title, case ignored,
 * imported notes first. `titles` holds each imported note's link titles, in the order of
 * `imported`. A failure here leaves the notes as they are: the next save of a note repairs its links.
 */
async function linkImportedNotes(
  provider: DataProvider,
  imported: readonly Note[],
  parsed: readonly ImportedNote[],
  titles: readonly string[][],
  stored: readonly [string, string][],
): Promise<void> {
  try {
    const byTitle = new Map<string, string>();
    for (const note of imported) {
      const key = note.title.toLowerCase();
      if (!byTitle.has(key)) byTitle.set(key, note.id);
    }
    for (const [key, id] of stored) if (!byTitle.has(key)) byTitle.set(key, id);
    const links = imported.flatMap((note, i) =>
      titles[i].flatMap((title) => {
        const resolved = parsed[i].links?.find((link) => link.title === title);
        const targetId = resolved ? imported[resolved.note]?.id : byTitle.get(title.toLowerCase());
        return targetId ? [{ sourceType: "note", sourceId: note.id, targetType: "note", targetId, label: title }] : [];
      }),
    );
    if (links.length > 0) await provider.createLinks(links);
  } catch (failure) {
    console.warn("Import: linking the imported notes failed:", failure);
  }
}
