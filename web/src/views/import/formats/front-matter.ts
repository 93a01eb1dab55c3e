// Front matter: a "---" block of "key: value" lines at the very start of a file.

/** The metadata of a front matter block and the text after it. */
export interface FrontMatter {
  metadata: Record<string, string>;
  content: string;
}

const KEY_LINE = /^([A-Za-z0-9_]+):[ \t]*(\S.*)$/;

/**
 * Splits a file's text into its front matter and the content after it. Lines may end in LF or
 * CR LF (files written on Windows carry their front matter just the same); without a closing
 * "---" line there is no front matter and the content is the whole text.
 */
export function splitFrontMatter(text: string): FrontMatter {
  const opening = text.startsWith("---\n") ? 4 : text.startsWith("---\r\n") ? 5 : 0;
  if (opening === 0) return { metadata: {}, content: text };
  // The closing fence is the first line feed followed by "---", searched from the opening line's own end.
  const close = text.indexOf("\n---", opening - 1);
  if (close < 0) return { metadata: Object.create(null) as Record<string, string>, content: text };
  const block = text.slice(opening, close);
  let rest = close + 1 + 3; // the line feed before "---", then "---"
  if (text.startsWith("\r\n", rest)) rest += 2;
  else if (text[rest] === "\n") rest += 1;
  // No prototype: a key such as "__proto__" in a file is just a key.
  const metadata: Record<string, string> = Object.create(null) as Record<string, string>;
  for (const raw of block.split("\n")) {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    const m = KEY_LINE.exec(line);
    if (m) metadata[m[1]] = m[2].trim();
  }
  return { metadata, content: text.slice(rest) };
}

/**
 * Tag names from the "tags" entry (or "tag" when "tags" is missing or empty): brackets around
 * the list dropped, split at commas and white space, one leading "#" removed, lower case.
 */
export function readFrontMatterTags(metadata: Record<string, string>): string[] {
  let value = metadata.tags || metadata.tag || "";
  if (value.startsWith("[")) value = value.slice(1);
  if (value.endsWith("]")) value = value.slice(0, -1);
  const names = new Set<string>();
  for (const piece of value.split(/[,\s]+/)) {
    const name = piece.trim().replace(/^#/, "").toLowerCase();
    if (name) names.add(name);
  }
  return [...names];
}
