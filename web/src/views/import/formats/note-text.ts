// Titles and tag names read from a note's text.
import { maskSpans, nonProseSpans, type Span } from "./markdown-spans";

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
 * The text as a tag reader sees it: line feeds only, and code, HTML markup, escapes and the
 * `skip` spans (of the LF text) blanked, so that only prose yields tags.
 */
export function proseOnly(content: string, skip: readonly Span[] = []): string {
  const text = content.includes("\r\n") ? content.replace(/\r\n/g, "\n") : content;
  return maskSpans(text, [...nonProseSpans(text), ...skip], " ");
}

/**
 * Inline "#tags" of a text's prose, lower case, each once; a tag at the text's very first
 * character is not one. `skip` holds further spans of the text (with LF line ends) that are no prose.
 */
export function extractInlineTags(content: string, skip: readonly Span[] = []): string[] {
  const names = new Set<string>();
  for (const m of proseOnly(content, skip).matchAll(INLINE_TAG)) {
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
