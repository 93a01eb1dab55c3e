// Front matter: a "---" block of YAML at the very start of a file.
import { parse as parseYaml } from "yaml";

/** The metadata of a front matter block and the text after it. */
export interface FrontMatter {
  /** The block's top-level keys as YAML gives them; empty without (readable) front matter. */
  metadata: Record<string, unknown>;
  content: string;
}

/** Deeper flow lists or maps than any real front matter holds; past this the block counts as malformed. */
const MAX_NESTING = 64;

/** Whether brackets and braces nest deeper than `MAX_NESTING` (quotes not considered: a bound, not a parse). */
function nestsTooDeep(block: string): boolean {
  let depth = 0;
  for (let i = 0; i < block.length; i++) {
    const c = block.charCodeAt(i);
    if (c === 0x5b || c === 0x7b) {
      if (++depth > MAX_NESTING) return true;
    } else if ((c === 0x5d || c === 0x7d) && depth > 0) depth--;
  }
  return false;
}

const none = (text: string): FrontMatter => ({ metadata: Object.create(null) as Record<string, unknown>, content: text });

/**
 * Splits a file's text into its front matter and the content after it. Lines may end in LF or
 * CR LF (files written on Windows carry their front matter just the same). Without a closing
 * "---" line, or when the block is not a YAML mapping, there is no front matter and the content
 * is the whole text: a block this reader cannot understand stays in the note rather than being lost.
 * One empty line right after the block is part of the front matter's layout (the Markdown
 * export writes one), so it does not become a blank first line of the note.
 */
export function splitFrontMatter(text: string): FrontMatter {
  const opening = text.startsWith("---\n") ? 4 : text.startsWith("---\r\n") ? 5 : 0;
  if (opening === 0) return none(text);
  // The closing fence is the first line that is "---" alone, searched from the opening line's own end.
  let close = text.indexOf("\n---", opening - 1);
  let rest = 0;
  for (; close >= 0; close = text.indexOf("\n---", close + 1)) {
    rest = close + 4;
    if (rest === text.length || text[rest] === "\n" || text.startsWith("\r\n", rest)) break;
  }
  if (close < 0) return none(text);
  const block = text.slice(opening, close).replace(/\r\n/g, "\n").replace(/\r$/, "");
  for (let line = 0; line < 2; line++) {
    if (text.startsWith("\r\n", rest)) rest += 2;
    else if (text[rest] === "\n") rest += 1;
    else break;
  }

  // The YAML reader recurses per level: a hostile depth would overflow its stack mid-parse.
  if (nestsTooDeep(block)) return none(text);
  let parsed: unknown;
  try {
    // The core schema reads dates as text; a file is never allowed to expand aliases without bound.
    parsed = block.trim() === "" ? {} : parseYaml(block, { schema: "core", uniqueKeys: false, maxAliasCount: 100 });
  } catch {
    return none(text);
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) return none(text);
  const metadata = Object.create(null) as Record<string, unknown>;
  for (const [key, value] of Object.entries(parsed as Record<string, unknown>)) metadata[key] = value;
  return { metadata, content: text.slice(rest) };
}

/** A scalar value as text: strings trimmed, numbers and booleans written out, anything else none. */
function scalarText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

/** The front matter's `title`, or "" when it has none or an empty one. */
export function frontMatterTitle(metadata: Record<string, unknown>): string {
  return scalarText(metadata.title);
}

/**
 * Tag names from the "tags" entry (or "tag" when "tags" is missing or empty): a YAML list or
 * one text, each split at commas and white space, one leading "#" removed, lower case.
 */
export function readFrontMatterTags(metadata: Record<string, unknown>): string[] {
  const pick = (value: unknown) => (Array.isArray(value) ? value.map(scalarText) : [scalarText(value)]).filter(Boolean);
  let values = pick(metadata.tags);
  if (values.length === 0) values = pick(metadata.tag);
  const names = new Set<string>();
  for (const value of values) {
    for (const piece of value.split(/[,\s]+/)) {
      const name = piece.replace(/^#/, "").toLowerCase();
      if (name) names.add(name);
    }
  }
  return [...names];
}

/**
 * The other names a note goes by: the "aliases" entry (or "alias" when "aliases" is missing or
 * empty), a YAML list or one text of names separated by commas; trimmed, empty ones dropped.
 */
export function readFrontMatterAliases(metadata: Record<string, unknown>): string[] {
  const pick = (value: unknown) =>
    (Array.isArray(value) ? value.map(scalarText) : scalarText(value).split(",").map((s) => s.trim())).filter(Boolean);
  const names = pick(metadata.aliases);
  return names.length > 0 ? names : pick(metadata.alias);
}
