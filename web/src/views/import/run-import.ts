// An import run: the parsed notes become tags, folders, notes and their wiki-link records.
import type { DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";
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
 * Stores a parsed result: tags first (an exact-case name match reuses a stored tag), then the
 * folders of this run (never reusing stored ones), then the notes in batches, then the link
 * records of their wiki links, one awaited call after another. Throws `ImportStoreError` when a
 * call fails.
 */
export async function storeImport(provider: DataProvider, result: ImportResult, options: ImportRunOptions): Promise<ImportCounts> {
  const created: ImportCounts = { tags: 0, folders: 0, notes: 0 };
  const notes: Note[] = [];
  try {
    const tagIds = new Map<string, string>();
    if (options.extractTags) {
      const stored = await provider.getTags();
      for (const name of collectTagNames(result.notes)) {
        const existing = stored.find((t) => t.name === name);
        if (existing) {
          tagIds.set(name, existing.id);
          continue;
        }
        tagIds.set(name, (await provider.createTag(name)).id);
        created.tags++;
      }
    }

    const folderIds = new Map<string, string>();
    const folderOf = async (chain: string[]): Promise<string | null> => {
      let key = "";
      let parentId: string | null = null;
      for (const name of chain) {
        key += `/${name}`;
        let id = folderIds.get(key);
        if (id === undefined) {
          id = (await provider.createFolder(name, parentId)).id;
          folderIds.set(key, id);
          created.folders++;
        }
        parentId = id;
      }
      return parentId;
    };

    const noteFolders: (string | null)[] = [];
    for (const parsed of result.notes) {
      noteFolders.push(options.preserveFolders ? await folderOf(folderChain(parsed.relativePath)) : null);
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
  await linkImportedNotes(provider, notes);
  return created;
}

/**
 * Makes the link records that saving each note would make: one per wiki-link title whose target
 * (a note of that title, case ignored; imported notes first) exists. A failure here leaves the
 * notes as they are: the next save of a note repairs its links.
 */
async function linkImportedNotes(provider: DataProvider, imported: readonly Note[]): Promise<void> {
  const withLinks = imported.map((note) => ({ note, titles: extractWikiLinks(note.content) })).filter((n) => n.titles.length > 0);
  if (withLinks.length === 0) return;
  try {
    const byTitle = new Map<string, string>();
    for (const note of [...imported, ...(await provider.getNotes())]) {
      const key = note.title.toLowerCase();
      if (!byTitle.has(key)) byTitle.set(key, note.id);
    }
    const links = withLinks.flatMap(({ note, titles }) =>
      titles.flatMap((title) => {
        const targetId = byTitle.get(title.toLowerCase());
        return targetId ? [{ sourceType: "note", sourceId: note.id, targetType: "note", targetId, label: title }] : [];
      }),
    );
    await provider.createLinks(links);
  } catch (failure) {
    console.warn("Import: linking the imported notes failed:", failure);
  }
}
