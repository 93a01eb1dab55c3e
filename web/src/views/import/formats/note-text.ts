// Titles and tag names read from a note's text.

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

// Any mark that can open code: a backtick, a tilde fence, an indented line.
const CODE_MARKS = /[`~]|^(?: {4}|\t)/m;
const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const INDENTED = /^(?: {4}|\t)/;
const LIST_ITEM = /^\s*(?:[-*+]|\d+[.)])\s/;
/**
 * The line with each code span blanked: a backtick run up to the next run of the same length.
 * Each run's partner is found once, from the end, so a line of unmatched runs stays linear.
 */
function blankCodeSpans(line: string): string {
  if (!line.includes("`")) return line;
  const runs = [...line.matchAll(/`+/g)].map((m) => ({ start: m.index, length: m[0].length }));
  const partner = new Array<number | undefined>(runs.length);
  const lastOfLength = new Map<number, number>();
  for (let k = runs.length - 1; k >= 0; k--) {
    partner[k] = lastOfLength.get(runs[k].length);
    lastOfLength.set(runs[k].length, k);
  }
  const out: string[] = [];
  let pos = 0;
  for (let k = 0; k < runs.length; k++) {
    const j = partner[k];
    if (j === undefined) continue;
    const end = runs[j].start + runs[j].length;
    out.push(line.slice(pos, runs[k].start), " ".repeat(end - runs[k].start));
    pos = end;
    k = j;
  }
  out.push(line.slice(pos));
  return out.join("");
}

/**
 * The text with every fenced code block, indented code block and inline code span blanked out
 * (each character but line feeds becomes a space), so positions and lines stay where they were
 * and nothing written as code is read as a tag.
 */
export function blankOutCode(content: string): string {
  if (!CODE_MARKS.test(content)) return content;
  const lines = content.split("\n");
  let fence: string | null = null;
  let previousBlank = true;
  let inList = false;
  let inIndented = false;
  const blank = (line: string) => " ".repeat(line.length);
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const isBlank = line.trim() === "";
    if (fence !== null) {
      const m = FENCE.exec(line);
      if (m && m[1][0] === fence[0] && m[1].length >= fence.length && line.trim() === m[1]) fence = null;
      lines[i] = blank(line);
      continue;
    }
    const opened = FENCE.exec(line);
    if (opened) {
      fence = opened[1];
      lines[i] = blank(line);
      previousBlank = false;
      inIndented = false;
      continue;
    }
    // Indented code opens after a blank line outside a list, and runs on over blank lines.
    if (INDENTED.test(line) && !isBlank && (inIndented || (previousBlank && !inList))) {
      inIndented = true;
      lines[i] = blank(line);
      continue;
    }
    if (!isBlank) {
      inIndented = false;
      if (LIST_ITEM.test(line)) inList = true;
      else if (!/^\s/.test(line)) inList = false;
      lines[i] = blankCodeSpans(line);
    }
    previousBlank = isBlank;
  }
  return lines.join("\n");
}

/** Inline "#tags" of a text outside code, lower case, each once; a tag at the text's very first character is not one. */
export function extractInlineTags(content: string): string[] {
  const names = new Set<string>();
  for (const m of blankOutCode(content).matchAll(INLINE_TAG)) {
    if (m.index === 0 && m[1] === "") continue;
    names.add(m[2].toLowerCase());
  }
  return [...names];
}

const BEAR_HEADING = /^#{1,6}\s/;
const BEAR_TAG = /#([A-Za-z][\p{L}\p{N}_/.-]*)/gu;

/**
 * Bear's tags: every "#name" outside heading lines and code, wherever it stands; a nested name also
 * yields its parents after itself (work/projects/alpha, work, work/projects).
 */
export function extractBearTags(content: string): string[] {
  const names = new Set<string>();
  for (const line of blankOutCode(content).split("\n")) {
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
