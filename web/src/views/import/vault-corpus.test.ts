// The vault corpus through the Obsidian parser and into a store, each imported note compared
// with its source file: letters, code, title, tags and the notes its links lead to.
import { beforeAll, describe, expect, it } from "vitest";
import { MemoryProvider } from "../../core/memory-provider";
import type { Note } from "../../core/records";
import { corpusNotes, vaultCorpus, type CorpusEntry, type CorpusNote } from "../../../e2e/fixtures/vault-corpus.mjs";
import type { ImportFile, ImportResult } from "./formats/import-types";
import { parseImport } from "./formats/parsers";
import { storeImport } from "./run-import";

/** Stands in for the editor's picture fitting, which needs a real canvas. */
const readImage = async (file: ImportFile) => `data:image/png;base64,${file.size ?? 0}`;

/** A corpus file as the page's file input hands it over. */
function corpusFile(entry: CorpusEntry): ImportFile {
  const bytes = entry.bytes ?? new TextEncoder().encode(entry.text);
  return {
    name: entry.path.slice(entry.path.lastIndexOf("/") + 1),
    webkitRelativePath: entry.path,
    size: bytes.length,
    text: async () => new TextDecoder().decode(bytes),
    arrayBuffer: async () => new Uint8Array(bytes).buffer,
  };
}

/** The note's source as a reader sees it: text after the front matter, LF line ends. */
function sourceOf(entry: CorpusNote): string {
  const text = (entry.decoded ?? entry.text ?? "").replace(/\r\n/g, "\n");
  return text.startsWith("---\n") ? text.slice(text.indexOf("\n---\n", 3) + 5) : text;
}

/** The prose a note must keep: the source without its comments, wiki links and picture addresses. */
function keptProse(entry: CorpusNote): string {
  let text = sourceOf(entry);
  for (const comment of entry.comments) text = text.split(comment).join("");
  return text.replace(/!?\[\[[^\]]*\]\]/g, " ").replace(/!\[([^\]]*)\]\([^)]*\)/g, "$1");
}

const letters = (text: string) => [...text.normalize("NFC").toLowerCase()].filter((c) => /[\p{L}\p{N}]/u.test(c));

/** Whether every letter of `kept` appears in `imported`, in the same order. */
function keepsInOrder(kept: string, imported: string): boolean {
  const want = letters(kept);
  let i = 0;
  for (const c of letters(imported)) if (c === want[i]) i++;
  return i === want.length;
}

const count = (text: string, piece: string) => text.split(piece).length - 1;

interface Imported {
  result: ImportResult;
  notes: Note[];
  /** Link records of each imported note: title written → the path of the note it leads to. */
  links: Record<string, string>[];
}

async function importCorpus(order: (files: ImportFile[]) => ImportFile[]): Promise<Imported> {
  const result = await parseImport("obsidian", order(vaultCorpus().map(corpusFile)), { extractTags: true, readImage });
  const provider = new MemoryProvider();
  await provider.init();
  const notes: Note[] = [];
  const createNotes = provider.createNotes.bind(provider);
  provider.createNotes = async (inputs) => {
    const made = await createNotes(inputs);
    notes.push(...made);
    return made;
  };
  await storeImport(provider, result, { extractTags: true, preserveFolders: true });
  const pathOf = new Map(notes.map((n, i) => [n.id, result.notes[i].relativePath]));
  const links = await Promise.all(
    notes.map(async (n) => Object.fromEntries((await provider.getLinks("note", n.id)).map((l) => [l.label, pathOf.get(l.targetId) ?? `not imported: ${l.targetId}`]))),
  );
  return { result, notes, links };
}

describe.each([
  ["as listed", (files: ImportFile[]) => files],
  ["listed the other way round", (files: ImportFile[]) => [...files].reverse()],
])("the vault corpus, %s", (_order, order) => {
  let run: Imported;
  beforeAll(async () => {
    run = await importCorpus(order);
  });

  const expected = corpusNotes();
  const imported = (entry: CorpusNote) => {
    const i = run.result.notes.findIndex((n) => n.relativePath === entry.path);
    expect(i, `${entry.path} imported`).toBeGreaterThanOrEqual(0);
    return { parsed: run.result.notes[i], note: run.notes[i], links: run.links[i] };
  };

  it("imports every note and no other file", () => {
    expect(run.result.errors).toEqual([]);
    expect(run.result.notes.map((n) => n.relativePath).sort()).toEqual(expected.map((e) => e.path).sort());
  });

  it.each(expected.map((e) => [e.path, e] as const))("%s keeps its title, letters, code and tags", (_path, entry) => {
    const { parsed, note } = imported(entry);
    expect(note.title).toBe(entry.title);
    expect(keepsInOrder(keptProse(entry), note.content), note.content).toBe(true);
    for (const piece of entry.code) expect(count(note.content, piece), piece).toBe(count(sourceOf(entry), piece));
    for (const comment of entry.comments) expect(note.content).not.toContain(comment);
    expect(parsed.extractedTags).toEqual(entry.tags);
    if (entry.decoded) expect(note.content).toBe(entry.decoded);
  });

  it.each(expected.map((e) => [e.path, e] as const))("%s links to the notes of the files it names", (_path, entry) => {
    expect(imported(entry).links).toEqual(entry.links);
  });

  it("writes no note's words into another, and every wiki link names a note or stays as written", () => {
    const titles = new Set(run.notes.map((n) => n.title.toLowerCase()));
    for (const entry of expected) {
      const { note } = imported(entry);
      for (const [, title] of note.content.matchAll(/\[\[([^\]]*)\]\]/g)) {
        if (!titles.has(title.trim().toLowerCase())) expect(sourceOf(entry), `[[${title}]] in ${entry.path}`).toContain(`[[${title}]]`);
      }
      for (const other of expected) {
        const firstLine = keptProse(other).trim().split("\n")[0];
        if (!sourceOf(entry).includes(firstLine)) expect(note.content, `${other.path} in ${entry.path}`).not.toContain(firstLine);
      }
    }
  });

  it("names the picture linked from the vault's top that is not there, and brings in the one that is", () => {
    expect(run.result.imageProblems).toEqual([{ file: "Garden/🌱 Seeds/🌿 Growing/🌳 Trees/Oak 🌳.md", image: "/assets/map.png", reason: "not among the picked files" }]);
    expect(imported(expected.find((e) => e.title === "Welcome") as CorpusNote).note.content).toContain("![logo](data:image/png;base64,");
  });
});
