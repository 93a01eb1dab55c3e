// Titles and tag names read from a note's text.
import { markupSpans, maskSpans, nonProseSpans, type Span } from "./markdown-spans";

const FILE_SUFFIX = /\.(md|markdown|txt|text)$/i;
const TITLE_CUT = 100;

/**
 * A note's title: the first "# " heading, else the first non-blank line that does not begin
 * with "---" (cut to 100 characters), else the file name without its text-file suffix.
 */
export function deriveTitle(content: string, filename: string): string {
  const lines = content.split("\n");
  for (const line of lines) {
    const m = /^#(?!#)\s+(\S[^\n]*)$/.exec(line);
    if (m) return m[1].trim();
  }
  for (const line of lines) {
    const trimmed = line.trim();
    if (trimmed && !trimmed.startsWith("---")) return trimmed.slice(0, TITLE_CUT);
  }
  return filename.replace(FILE_SUFFIX, "");
}

// A "#" at the start or after white space, an ASCII letter, then letters (any script), digits, "_", "/" or "-".
const INLINE_TAG = /(^|\s)#([A-Za-z][\p{L}\p{N}_/-]*)/gu;

/**
 * The text as a tag reader sees it: line feeds only, and every span that is no prose blanked:
 * `nonProse` (spans of the LF text) when given, else its code, HTML markup and escapes.
 */
export function proseOnly(content: string, nonProse?: readonly Span[]): string {
  const text = content.includes("\r\n") ? content.replace(/\r\n/g, "\n") : content;
  return maskSpans(text, nonProse ?? nonProseSpans(markupSpans(text)), " ");
}

/**
 * Inline "#tags" of a text's prose (see `proseOnly`), lower case, each once; a tag at the text's
 * very first character is not one.
 */
export function extractInlineTags(content: string, nonProse?: readonly Span[]): string[] {
  const names = new Set<string>();
  for (const m of proseOnly(content, nonProse).matchAll(INLINE_TAG)) {
    if (m.index === 0 && m[1] === "") continue;
    names.add(m[2].toLowerCase());
  }
  return [...names];
}

const BEAR_HEADING = /^#{1,6}\s/;
const BEAR_TAG = /#([A-Za-z][\p{L}\p{N}_/.-]*)/gu;

/**
 * Bear's tags: every "#name" of the prose outside heading lines, wherever it stands; a nested name also
 * yields its parents after itself (work/projects/alpha, work, work/projects).
 */
export function extractBearTags(content: string): string[] {
  const names = new Set<string>();
  for (const line of proseOnly(content).split("\n")) {
    if (BEAR_HEADING.test(line)) continue;
    for (const m of line.matchAll(BEAR_TAG)) {
      const name = m[1].toLowerCase();
      names.add(name);
      const parts = name.split("/");
      for (let i = 1; i < parts.length; i++) names.add(parts.slice(0, i).join("/"));
    }
  }
  return [...names];
}
