// What each export format writes for a note, and the names the files get.
import { marked } from "marked";
import DOMPurify from "dompurify";
import { strToU8, zipSync } from "fflate";
import { Document, type YAMLSeq } from "yaml";
import type { Note } from "../../core/records";

/** An export format as the Export page shows it. */
export interface ExportFormat {
  id: "markdown" | "html" | "plaintext" | "zip";
  name: string;
  /** Card text. */
  desc: string;
  ext: string;
}

/** The formats in the order the page shows them. */
export const EXPORT_FORMATS: readonly ExportFormat[] = [
  { id: "markdown", name: "Markdown", desc: "Raw .md files with optional frontmatter", ext: ".md" },
  { id: "html", name: "HTML", desc: "Styled HTML pages, ready to share", ext: ".html" },
  { id: "plaintext", name: "Plain Text", desc: "Stripped of all formatting", ext: ".txt" },
  { id: "zip", name: "Full Backup", desc: "All notes as markdown + metadata JSON", ext: ".zip" },
];

/** One file ready to be handed to the web view. */
export interface ExportFile {
  name: string;
  type: string;
  data: string | Uint8Array;
}

const TITLE_CUT = 100;

/** The longest file name, in bytes, that Linux file systems (and so archives unpacked there) accept. */
export const NAME_BYTES = 255;

const encoder = new TextEncoder();
const byteLength = (text: string) => encoder.encode(text).length;

const graphemeSegmenter = typeof Intl.Segmenter === "function" ? new Intl.Segmenter(undefined, { granularity: "grapheme" }) : null;

/** The text's characters as a reader sees them: an accent stays with its letter, a family emoji whole. */
function characters(text: string): string[] {
  return graphemeSegmenter ? Array.from(graphemeSegmenter.segment(text), (s) => s.segment) : Array.from(text);
}

/**
 * `stem` + `suffix` + `ext` as a name of at most `NAME_BYTES` bytes of UTF-8: the stem is cut,
 * by whole characters, until the name fits.
 */
export function fitFileName(stem: string, ext: string, suffix = ""): string {
  const room = NAME_BYTES - byteLength(suffix + ext);
  if (byteLength(stem) <= room) return stem + suffix + ext;
  let used = 0;
  let kept = "";
  for (const c of characters(stem)) {
    used += byteLength(c);
    if (used > room) break;
    kept += c;
  }
  return kept + suffix + ext;
}

/**
 * A file name from a note's title: characters file systems refuse become "-", cut to 100
 * characters, then to what a file name may hold (`fitFileName`), followed by the extension.
 */
export function safeFileName(title: string, ext: string): string {
  const stem = (title || "untitled").replace(/[/\\?%*:|"<>]/g, "-");
  const chars = characters(stem);
  return fitFileName(chars.length > TITLE_CUT ? chars.slice(0, TITLE_CUT).join("") : stem, ext);
}

/**
 * The note as Markdown, with a front matter of its title, the moment of writing and its tags
 * (`tags: [a, b/c]`, left out when it has none) when asked. The front matter is written as YAML,
 * so a title or tag that YAML would misread ("A: b", "#1", "true") is quoted and reads back as
 * written. The import drops the one empty line after the block, so a round trip adds none.
 */
export function buildMarkdownFile(
  note: Pick<Note, "title" | "content">,
  frontmatter: boolean,
  at: Date = new Date(),
  tags: readonly string[] = [],
): string {
  if (!frontmatter) return note.content;
  const fields: Record<string, unknown> = { title: note.title, date: at.toISOString() };
  if (tags.length > 0) fields.tags = [...tags];
  const doc = new Document(fields);
  if (tags.length > 0) (doc.get("tags", true) as YAMLSeq).flow = true;
  return `---\n${doc.toString({ lineWidth: 0, flowCollectionPadding: false })}---\n\n${note.content}`;
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/**
 * The note as a standalone page. The rendered Markdown goes through the sanitiser's allow-list:
 * a note (an imported one above all) may hold scripts or event handlers, which must not run
 * wherever the shared file is opened.
 */
export function buildHtmlPage(note: Pick<Note, "title" | "content">): string {
  const rendered = DOMPurify.sanitize(marked.parse(note.content, { async: false, gfm: true, breaks: false, pedantic: false }));
  const title = escapeHtml(note.title);
  return [
    "<!DOCTYPE html>",
    '<html lang="en">',
    "<head>",
    '  <meta charset="UTF-8">',
    '  <meta name="viewport" content="width=device-width, initial-scale=1.0">',
    `  <title>${title}</title>`,
    "  <style>",
    "    body { font-family: -apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif; max-width: 720px; margin: 2rem auto; padding: 0 1rem; line-height: 1.6; color: #1a1a1a; }",
    "    h1, h2, h3 { margin-top: 2rem; }",
    "    code { background: #f1f3f5; padding: 0.2em 0.4em; border-radius: 3px; font-size: 0.9em; }",
    "    pre code { display: block; padding: 1rem; overflow-x: auto; }",
    "    blockquote { border-left: 3px solid #dee2e6; margin-left: 0; padding-left: 1rem; color: #495057; }",
    "  </style>",
    "</head>",
    "<body>",
    `  <h1>${title}</h1>`,
    `  ${rendered}`,
    "</body>",
    "</html>",
  ].join("\n");
}

/** Markdown marks taken off for plain text, in order. */
const PLAIN_TEXT_REWRITES: [RegExp, string][] = [
  [/^#{1,6}\s/gm, ""],
  [/\*\*(.+?)\*\*/g, "$1"],
  [/\*(.+?)\*/g, "$1"],
  [/`(.+?)`/g, "$1"],
  [/\[(.+?)\]\((.+?)\)/g, "$1"],
  [/^[-*+]\s/gm, "• "],
  [/^>\s/gm, ""],
];

/** The note as plain text: its title underlined with "=", an empty line, the text without marks. */
export function buildPlainTextFile(note: Pick<Note, "title" | "content">): string {
  const body = PLAIN_TEXT_REWRITES.reduce((text, [pattern, replacement]) => text.replace(pattern, replacement), note.content);
  return `${note.title}\n${"=".repeat(note.title.length)}\n\n${body}`;
}

/** The one file of a note in a per-note format; `tags` are the names of the note's tags. */
export function buildExportFile(
  note: Note,
  format: Exclude<ExportFormat["id"], "zip">,
  frontmatter: boolean,
  tags: readonly string[] = [],
  at: Date = new Date(),
): ExportFile {
  switch (format) {
    case "markdown":
      return { name: safeFileName(note.title, ".md"), type: "text/markdown", data: buildMarkdownFile(note, frontmatter, at, tags) };
    case "html":
      return { name: safeFileName(note.title, ".html"), type: "text/html", data: buildHtmlPage(note) };
    case "plaintext":
      return { name: safeFileName(note.title, ".txt"), type: "text/plain", data: buildPlainTextFile(note) };
  }
}

/**
 * Names made unique inside one archive: a repeated "Plan.md" becomes "Plan (2).md", its stem cut
 * where needed so that the number still fits in a file name.
 */
export function uniqueNames(names: readonly string[]): string[] {
  const taken = new Set<string>();
  return names.map((name) => {
    const dot = name.lastIndexOf(".");
    const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
    let candidate = name;
    for (let n = 2; taken.has(candidate.toLowerCase()); n++) candidate = fitFileName(stem, ext, ` (${n})`);
    taken.add(candidate.toLowerCase());
    return candidate;
  });
}

/** The name of a full-backup archive made at `at` (UTC date). */
export function archiveFileName(at: Date = new Date()): string {
  return `quillmoor-notes-${at.toISOString().slice(0, 10)}.zip`;
}

/** The names of a note's tags, given the tags by id; an id without a tag is left out. */
export type TagNamesOf = (note: Note) => string[];

export const NO_TAG_NAMES: TagNamesOf = () => [];

/** The name of an archive of exported notes made at `at` (UTC date). */
export function exportArchiveName(at: Date = new Date()): string {
  return `quillmoor-export-${at.toISOString().slice(0, 10)}.zip`;
}

/**
 * Several notes in one per-note format as one archive: a browser drops downloads started close
 * together, one archive always arrives whole. Names repeated inside it get a number.
 */
export function buildExportArchive(
  notes: readonly Note[],
  format: Exclude<ExportFormat["id"], "zip">,
  frontmatter: boolean,
  tagNamesOf: TagNamesOf = NO_TAG_NAMES,
  at: Date = new Date(),
): ExportFile {
  const files = notes.map((note) => buildExportFile(note, format, frontmatter, tagNamesOf(note), at));
  const names = uniqueNames(files.map((f) => f.name));
  const entries: Record<string, Uint8Array> = {};
  files.forEach((file, i) => {
    entries[names[i]] = typeof file.data === "string" ? strToU8(file.data) : file.data;
  });
  return { name: exportArchiveName(at), type: "application/zip", data: zipSync(entries, { level: 6 }) };
}

/** The full backup: each note as a Markdown file under notes/, and the JSON backup of all data. */
export function buildBackupArchive(
  notes: readonly Note[],
  frontmatter: boolean,
  backupName: string,
  backupJson: string,
  at: Date = new Date(),
  tagNamesOf: TagNamesOf = NO_TAG_NAMES,
): ExportFile {
  const names = uniqueNames(notes.map((n) => safeFileName(n.title, ".md")));
  const entries: Record<string, Uint8Array> = {};
  notes.forEach((note, i) => {
    entries[`notes/${names[i]}`] = strToU8(buildMarkdownFile(note, frontmatter, at, tagNamesOf(note)));
  });
  entries[backupName] = strToU8(backupJson);
  return { name: archiveFileName(at), type: "application/zip", data: zipSync(entries, { level: 6 }) };
}
