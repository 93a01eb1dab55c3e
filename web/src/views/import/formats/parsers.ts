// The four import sources and their parsers: picked files in, parsed notes out, nothing written.
import { splitFrontMatter, readFrontMatterTags } from "./front-matter";
import { convertObsidianSyntax } from "./obsidian";
import { htmlToMarkdown } from "./html-to-markdown";
import { deriveTitle, extractBearTags, extractInlineTags } from "./note-text";
import type { ImportFile, ImportOptions, ImportResult, ImportedNote } from "./import-types";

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

/** The text after the last "." of a name, lower case; a name without "." is its own extension. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
}

/** What one parser makes of one accepted file's text. */
type ParseFile = (text: string, file: ImportFile, options: ImportOptions) => Omit<ImportedNote, "filename" | "relativePath">;

interface ParserRule {
  accepts: (file: ImportFile) => boolean;
  parse: ParseFile;
}

const markdownNote = (title: string, content: string, extractedTags: string[]) => ({
  note: { title, content, format: "markdown" as const },
  extractedTags,
});

const byExtension = (...exts: string[]) => (file: ImportFile) => exts.includes(fileExtension(file.name));

const RULES: Record<ImportSource["id"], ParserRule> = {
  markdown: {
    accepts: byExtension("md", "markdown", "txt", "text"),
    parse: (text, file, options) => {
      const { metadata, content } = splitFrontMatter(text);
      const title = metadata.title || deriveTitle(content, file.name);
      return markdownNote(title, content, options.extractTags ? extractInlineTags(content) : []);
    },
  },
  bear: {
    accepts: byExtension("md", "markdown", "txt"),
    parse: (text, file) => {
      const { metadata, content } = splitFrontMatter(text);
      const title = metadata.title || deriveTitle(content, file.name);
      return markdownNote(title, content.replace(/\r\n/g, "\n"), extractBearTags(content));
    },
  },
  obsidian: {
    accepts: byExtension("md", "markdown"),
    parse: (text, file) => {
      const { metadata, content } = splitFrontMatter(text);
      const title = metadata.title || deriveTitle(content, file.name);
      const tags = new Set([...readFrontMatterTags(metadata), ...extractInlineTags(content)]);
      return markdownNote(title, convertObsidianSyntax(content), [...tags]);
    },
  },
  "apple-notes": {
    accepts: byExtension("html", "htm", "md", "markdown", "txt", "text"),
    parse: (text, file) => {
      const ext = fileExtension(file.name);
      const content = ext === "html" || ext === "htm" ? htmlToMarkdown(text) : text;
      return markdownNote(deriveTitle(content, file.name), content, []);
    },
  },
};

/** The error of a picked file that holds binary data rather than text. */
export const NOT_TEXT_MESSAGE = "This is not a text file: it holds binary data.";

/** Files inside these vault folders are Obsidian's own settings and its trash, never notes. */
const OBSIDIAN_EXCLUDED = [".obsidian/", ".trash/"];

/**
 * Parses the picked files for one source (an unknown source id parses as Markdown files). Files
 * are read one at a time; a file that cannot be read or parsed becomes one entry of `errors`.
 */
export function parseImport(sourceId: string, files: readonly ImportFile[], options: ImportOptions): Promise<ImportResult> {
  const id = Object.hasOwn(RULES, sourceId) ? (sourceId as ImportSource["id"]) : "markdown";
  return ImportParsers[id](files, options);
}

/** One parser per source. */
export const ImportParsers = Object.fromEntries(
  IMPORT_SOURCES.map((s) => [s.id, (files: readonly ImportFile[], options: ImportOptions) => runParser(s.id, files, options)]),
) as Record<ImportSource["id"], (files: readonly ImportFile[], options: ImportOptions) => Promise<ImportResult>>;

async function runParser(id: ImportSource["id"], files: readonly ImportFile[], options: ImportOptions): Promise<ImportResult> {
  const rule = RULES[id];
  const result: ImportResult = { source: id, notes: [], totalFiles: files.length, skippedFiles: 0, errors: [] };
  for (const file of files) {
    const relativePath = file.webkitRelativePath || file.name;
    const excluded = id === "obsidian" && OBSIDIAN_EXCLUDED.some((dir) => relativePath.includes(dir));
    if (excluded || !rule.accepts(file)) {
      result.skippedFiles++;
      continue;
    }
    try {
      const text = await file.text();
      // No text format holds a NUL character; an image or archive with a text name does.
      if (text.includes("\u0000")) throw new Error(NOT_TEXT_MESSAGE);
      const parsed = rule.parse(text, file, options);
      result.notes.push({ ...parsed, filename: file.name, relativePath });
    } catch (error) {
      result.errors.push({ file: file.name, error: error instanceof Error ? error.message : String(error) });
    }
  }
  return result;
}
