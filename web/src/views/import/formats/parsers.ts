// The four import sources and their parsers: picked files in, parsed notes out, nothing written.
import { MAX_IMAGE_BYTES, prepareImage } from "../../../editor/image-insert";
import { stripMarkdown } from "../../../components/text/excerpt";
import { frontMatterTitle, readFrontMatterAliases, splitFrontMatter, readFrontMatterTags } from "./front-matter";
import { convertObsidianSyntax, readObsidianText, type ObsidianText } from "./obsidian";
import { htmlToMarkdown } from "./html-to-markdown";
import { deriveTitle, extractBearTags, extractInlineTags } from "./note-text";
import { fileExtension } from "./file-names";
import { readText } from "./read-text";
import { embeddedPictureNames, ImageIndex, innerPath, isAddress, isImageName, mapInOrder, NoteIndex, READS_AT_ONCE, type NoteLookup, rewriteMarkdownImages } from "./vault-files";
import type { ImportedLink, ImportFile, ImportOptions, ImportResult } from "./import-types";

/** An import source as the Import page shows it. */
export interface ImportSource {
  id: "markdown" | "bear" | "obsidian" | "apple-notes";
  name: string;
  /** Card text. */
  desc: string;
  /** File types offered by the picker; each parser decides again by extension. */
  accept: string;
  /** Whether a folder is picked, with everything below it. */
  directory: boolean;
}

/** The sources in the order the page shows them. */
export const IMPORT_SOURCES: readonly ImportSource[] = [
  { id: "markdown", name: "Markdown Files", desc: "Import .md, .markdown, or .txt files", accept: ".md,.markdown,.txt,.text", directory: false },
  { id: "bear", name: "Bear", desc: "Import exported Bear notes (.md files)", accept: ".md,.markdown,.txt", directory: false },
  { id: "obsidian", name: "Obsidian", desc: "Import an Obsidian vault folder", accept: ".md,.markdown", directory: true },
  { id: "apple-notes", name: "Apple Notes", desc: "Import exported Apple Notes (.html or .md)", accept: ".md,.html,.htm,.txt,.text", directory: false },
];

export { fileExtension };

/** What a parser reads from one accepted file before the vault is known: title, tags and the body to convert. */
interface ReadFile {
  title: string;
  body: string;
  extractedTags: string[];
  /** Other names the note's links may use. */
  aliases?: string[];
  /** An Obsidian body as read for its tags, kept for its rewrite. */
  obsidian?: ObsidianText;
}

interface ParserRule {
  accepts: (file: ImportFile) => boolean;
  read: (text: string, file: ImportFile, options: ImportOptions) => ReadFile;
  /** The note's text from what was read, with the links and pictures of the vault looked up. */
  convert: (read: ReadFile, lookup: NoteLookup, links: ImportedLink[]) => string;
}

const byExtension = (...exts: string[]) => (file: ImportFile) => exts.includes(fileExtension(file.name));

const titleOf = (metadata: Record<string, unknown>, content: string, file: ImportFile) =>
  frontMatterTitle(metadata) || deriveTitle(content, file.name);

const RULES: Record<ImportSource["id"], ParserRule> = {
  markdown: {
    accepts: byExtension("md", "markdown", "txt", "text"),
    read: (text, file, options) => {
      const { metadata, content } = splitFrontMatter(text);
      // Tags in front matter are read back too: the Markdown export writes a note's tags there.
      const tags = options.extractTags ? new Set([...readFrontMatterTags(metadata), ...extractInlineTags(content)]) : [];
      return { title: titleOf(metadata, content, file), body: content, extractedTags: [...tags] };
    },
    convert: (r, lookup) => rewriteMarkdownImages(r.body, lookup),
  },
  bear: {
    accepts: byExtension("md", "markdown", "txt"),
    read: (text, file) => {
      const { metadata, content } = splitFrontMatter(text);
      return { title: titleOf(metadata, content, file), body: content.replace(/\r\n/g, "\n"), extractedTags: extractBearTags(content) };
    },
    convert: (r, lookup) => rewriteMarkdownImages(r.body, lookup),
  },
  obsidian: {
    accepts: byExtension("md", "markdown"),
    read: (text, file) => {
      const { metadata, content } = splitFrontMatter(text);
      const obsidian = readObsidianText(content);
      // A comment's words are removed with it, and so are its tags.
      const tags = new Set([...readFrontMatterTags(metadata), ...extractInlineTags(obsidian.text, obsidian.nonProse)]);
      // A vault names each note by its file: every link to it uses that name.
      const title = frontMatterTitle(metadata) || file.name.replace(/\.[^.]*$/, "");
      return { title, body: obsidian.text, extractedTags: [...tags], aliases: readFrontMatterAliases(metadata), obsidian };
    },
    convert: (r, lookup, links) => {
      const seen = new Set<string>();
      const onLink = (label: string, note: { index: number }) => {
        if (seen.has(label)) return;
        seen.add(label);
        links.push({ title: label, note: note.index });
      };
      return rewriteMarkdownImages(convertObsidianSyntax(r.obsidian ?? r.body, lookup, onLink), lookup);
    },
  },
  "apple-notes": {
    accepts: byExtension("html", "htm", "md", "markdown", "txt", "text"),
    read: (text, file) => {
      const ext = fileExtension(file.name);
      const html = ext === "html" || ext === "htm";
      const content = html ? htmlToMarkdown(text) : text;
      // A title is plain words: the bold or heading marks of the converted text stay in the note.
      const title = html ? stripMarkdown(deriveTitle(content, file.name)) || deriveTitle(content, file.name) : deriveTitle(content, file.name);
      return { title, body: content, extractedTags: [] };
    },
    convert: (r, lookup) => rewriteMarkdownImages(r.body, lookup),
  },
};

/** The error of a picked file that holds binary data rather than text. */
export const NOT_TEXT_MESSAGE = "This is not a text file: it holds binary data.";

/** Files inside these vault folders are Obsidian's own settings and its trash, never notes. */
const OBSIDIAN_EXCLUDED = [".obsidian/", ".trash/"];

/**
 * Parses the picked files for one source (an unknown source id parses as Markdown files). Files
 * are read a few at a time, the notes kept in the order of the files; a file that cannot be read
 * or parsed becomes one entry of `errors`.
 */
export function parseImport(sourceId: string, files: readonly ImportFile[], options: ImportOptions): Promise<ImportResult> {
  const id = Object.hasOwn(RULES, sourceId) ? (sourceId as ImportSource["id"]) : "markdown";
  return ImportParsers[id](files, options);
}

/** One parser per source. */
export const ImportParsers = Object.fromEntries(
  IMPORT_SOURCES.map((s) => [s.id, (files: readonly ImportFile[], options: ImportOptions) => runParser(s.id, files, options)]),
) as Record<ImportSource["id"], (files: readonly ImportFile[], options: ImportOptions) => Promise<ImportResult>>;

const defaultReadImage = (file: ImportFile): Promise<string> =>
  file instanceof File ? prepareImage(file) : Promise.reject(new Error("The file could not be read"));

type ReadOutcome = { file: ImportFile; read: ReadFile } | { file: ImportFile; error: string };

const pathOf = (file: ImportFile) => file.webkitRelativePath || file.name;

async function runParser(id: ImportSource["id"], files: readonly ImportFile[], options: ImportOptions): Promise<ImportResult> {
  const rule = RULES[id];
  const result: ImportResult = { source: id, notes: [], totalFiles: files.length, skippedFiles: 0, errors: [], imageProblems: [] };
  const accepted: ImportFile[] = [];
  const images = new ImageIndex();
  const passedOver: ImportFile[] = [];
  for (const file of files) {
    const relativePath = file.webkitRelativePath || file.name;
    const excluded = id === "obsidian" && OBSIDIAN_EXCLUDED.some((dir) => relativePath.includes(dir));
    if (!excluded && rule.accepts(file)) {
      accepted.push(file);
      continue;
    }
    passedOver.push(file);
    if (!excluded && isImageName(file.name)) images.add(file);
  }

  let done = 0;
  options.onProgress?.(0, accepted.length);
  const outcomes = await mapInOrder(accepted, READS_AT_ONCE, async (file): Promise<ReadOutcome> => {
    try {
      const text = await readText(file);
      // No text format holds a NUL character; an image or archive with a text name does.
      if (text.includes("\u0000")) throw new Error(NOT_TEXT_MESSAGE);
      return { file, read: rule.read(text, file, options) };
    } catch (error) {
      return { file, error: error instanceof Error ? error.message : String(error) };
    } finally {
      options.onProgress?.(++done, accepted.length);
    }
  });

  const notes = new NoteIndex();
  const read: { file: ImportFile; read: ReadFile }[] = [];
  for (const outcome of outcomes) {
    if ("error" in outcome) {
      result.errors.push({ file: outcome.file.name, error: outcome.error });
      continue;
    }
    notes.add(outcome.file, outcome.read.title, read.length, outcome.read.aliases);
    read.push(outcome);
  }

  // Pictures are read once every note has said which it shows; then each note is converted
  // with the vault's titles and pictures in hand.
  for (const { file, read: r } of read) {
    for (const name of embeddedPictureNames(r.body)) {
      const found = images.resolve(name, innerPath(file));
      if (found) images.want(found);
    }
  }
  await images.load(options.readImage ?? defaultReadImage, MAX_IMAGE_BYTES);

  for (const { file, read: r } of read) {
    const seen = new Map<string, string | null>();
    const links: ImportedLink[] = [];
    const from = innerPath(file);
    const content = rule.convert(r, {
      note: (target) => notes.find(target, from),
      image: (target) => {
        const known = seen.get(target);
        if (known !== undefined) return known;
        const url = pictureFor(target, file);
        seen.set(target, url);
        return url;
      },
    }, links);
    result.notes.push({
      note: { title: r.title, content, format: "markdown" },
      extractedTags: r.extractedTags,
      links,
      filename: file.name,
      relativePath: pathOf(file),
    });
  }

  /** A picture's data address, or null (and the note's problem listed) when it stays a link. */
  function pictureFor(target: string, file: ImportFile): string | null {
    if (!isImageName(target)) return null;
    const found = images.resolve(target, innerPath(file));
    if (found === undefined && !isLocalTarget(target)) return null;
    const outcome = images.outcome(found);
    if ("url" in outcome) {
      if (found) images.use(found);
      return outcome.url;
    }
    result.imageProblems.push({ file: pathOf(file), image: target, reason: outcome.reason });
    return null;
  }

  const storedImages = images.usedFiles();
  result.skippedFiles = passedOver.filter((f) => !storedImages.has(f)).length;
  return result;
}

/** Whether a link target names a file of the picked folder (rather than an address). */
function isLocalTarget(target: string): boolean {
  return !isAddress(target.trim().replace(/^<|>$/g, ""));
}
