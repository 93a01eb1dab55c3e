// Markdown reduced to plain text for list rows, calendar chips and previews.
// The rewrites run in a fixed order: later ones rely on earlier ones having
// removed code and link syntax.

/** One rewrite step: a pattern and what replaces each match. */
type Rewrite = [RegExp, string | ((match: string, ...groups: string[]) => string)];

const TABLE_CELL_SEPARATOR = " · ";

const REWRITES: readonly Rewrite[] = [
  // Fenced code blocks go entirely, across lines, shortest match.
  [/```[\s\S]*?```/g, ""],
  // Inline code keeps its text.
  [/`([^`]+)`/g, "$1"],
  // Images keep their alt text, links their text.
  [/!\[([^\]]*)\]\([^)]*\)/g, "$1"],
  [/\[([^\]]+)\]\([^)]*\)/g, "$1"],
  // Heading markers.
  [/^#{1,6}[ \t]+/gm, ""],
  // Table separator rows become empty lines.
  [/^\|?[ \t:]*-{2,}[ \t:]*(?:\|[ \t:]*-{2,}[ \t:]*)*\|?[ \t]*$/gm, ""],
  // Table rows: cells joined by a middle dot.
  [/^\|(.*)\|$/gm, (_m, inner: string) => inner.replace(/\|/g, TABLE_CELL_SEPARATOR).trim()],
  // Emphasis stays within one line, so "*" bullets on consecutive lines are
  // not taken for one long emphasised span.
  [/\*{1,3}([^*\n]+)\*{1,3}/g, "$1"],
  [/_{1,3}([^_\n]+)_{1,3}/g, "$1"],
  [/~~(.+?)~~/g, "$1"],
  [/==(.+?)==/g, "$1"],
  // Block quotes.
  [/^>[ \t]?/gm, ""],
  // Horizontal rules.
  [/^(?:-{3,}|\*{3,}|_{3,})[ \t]*$/gm, ""],
  // Task, bullet and ordered list markers; indentation stays.
  [/^([ \t]*)[-*+][ \t]*\[[ x]\][ \t]+/gm, "$1"],
  [/^([ \t]*)[-*+][ \t]+/gm, "$1"],
  [/^([ \t]*)\d+\.[ \t]+/gm, "$1"],
  [/\n{3,}/g, "\n\n"],
  [/ {2,}/g, " "],
];

/**
 * Plain text of a Markdown text: code, links, images, headings, tables,
 * emphasis, quotes, rules and list markers reduced to their words. Wiki links
 * ("[[Title]]") are kept as written.
 */
export function stripMarkdown(text: string): string {
  let out = text;
  for (const [pattern, replacement] of REWRITES) {
    out = out.replace(pattern, replacement as string);
  }
  return out.trim();
}

/** The default length of an excerpt, in UTF-16 units. */
export const DEFAULT_EXCERPT_LENGTH = 140;

/** A cut at a word boundary is taken only when it keeps more than this share of the room. */
const WORD_CUT_MIN_SHARE = 0.6;

/** How many characters of a note an excerpt strips first, at least; more only when that gives too few words. */
const EXCERPT_SOURCE_CHARS = 4096;

/**
 * The text up to the first line break at or after `size`, taken further to
 * the end of a fenced code block it would cut open; the whole text when that
 * reaches its end.
 */
function leadingLines(text: string, size: number): string {
  let end = text.indexOf("\n", size);
  if (end < 0) return text;
  const fences = text.slice(0, end).split("```").length - 1;
  if (fences % 2 === 1) {
    const close = text.indexOf("```", end);
    if (close < 0) return text;
    end = text.indexOf("\n", close + 3);
    if (end < 0) return text;
  }
  return text.slice(0, end);
}

/**
 * One line of plain text of at most `maxLength` characters for showing a note
 * in a list; when the text is longer it is cut at the last space (if that
 * keeps more than 60 % of the room, else at `maxLength`) and ended with "…".
 * Only the note's first lines are stripped, as many as give the excerpt with
 * room to spare, so a note of megabytes costs a list row no more than a short one.
 */
export function markdownExcerpt(text: string, maxLength: number = DEFAULT_EXCERPT_LENGTH): string {
  let s = "";
  for (let size = Math.max(EXCERPT_SOURCE_CHARS, 8 * maxLength); ; size *= 4) {
    const source = leadingLines(text, size);
    s = stripMarkdown(source).replace(/[\r\n]+/g, " ").trim();
    // The last lines of a part may hold a span that the rest closes: keep them out of reach.
    if (source === text || s.length > 2 * maxLength) break;
  }
  if (s.length <= maxLength) return s;
  const lastSpace = s.lastIndexOf(" ", maxLength);
  const cutAt = lastSpace > WORD_CUT_MIN_SHARE * maxLength ? lastSpace : maxLength;
  return s.slice(0, cutAt) + "…";
}
