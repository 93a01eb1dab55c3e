// Obsidian's own Markdown turned into this application's Markdown.
import { imageAltText } from "../../../editor/image-insert";
import { forwardFinder } from "./text-scan";
import { isImageName, NO_LOOKUP, type NoteLookup } from "./vault-files";

/**
 * Rewrites an Obsidian note. Wiki links stay wiki links, pointed at the title of the note that
 * `lookup` finds for the file they name, without a heading or block suffix; a labelled link
 * keeps its words beside the link ("[[Plan|the plan]]" → "the plan ([[Plan]])"), since a wiki
 * link here carries no label. An embedded picture that `lookup` holds becomes an inline image,
 * an embedded note a link to it, any other embed a plain link ("![[map.png]]" →
 * "[map.png](map.png)", a labelled one "![100](image.png)"). "==text==" becomes bold, "%%"
 * comments go, callout markers become a bold type label, and CR LF becomes LF.
 */
export function convertObsidianSyntax(content: string, lookup: NoteLookup = NO_LOOKUP): string {
  let text = rewriteWikiLinks(content, lookup);
  text = rewriteHighlights(text);
  text = removeComments(text);
  text = text.replace(/^>[ \t]*\[!(\w+)\][ \t]*/gm, (_m, type: string) => `> **${type[0].toUpperCase()}${type.slice(1)}:** `);
  return text.replace(/\r\n/g, "\n");
}

/** "[[target]]", "[[target|label]]" and their "![[…]]" embeds (no "[", "]" or line end inside). */
function rewriteWikiLinks(text: string, lookup: NoteLookup): string {
  const opens = forwardFinder(text, "[[");
  const closes = forwardFinder(text, "]");
  const brackets = forwardFinder(text, "[");
  const lineEnds = forwardFinder(text, "\n");
  const out: string[] = [];
  let pos = 0;
  for (let i = opens(0); i >= 0; i = opens(Math.max(i + 1, pos))) {
    const end = closes(i + 2);
    if (end < 0) break; // no "]" ahead: no later opener can close either
    if (text[end + 1] !== "]") continue;
    const bracket = brackets(i + 2);
    const lineEnd = lineEnds(i + 2);
    if ((bracket >= 0 && bracket < end) || (lineEnd >= 0 && lineEnd < end)) continue;
    const embed = i > pos && text[i - 1] === "!";
    const replacement = rewriteOne(text.slice(i + 2, end), embed, lookup);
    if (replacement === null) continue;
    out.push(text.slice(pos, embed ? i - 1 : i), replacement);
    pos = end + 2;
  }
  out.push(text.slice(pos));
  return out.join("");
}

const SIZE_LABEL = /^\d+(x\d+)?$/;

/** One link's replacement, or null when it stays as written. */
function rewriteOne(inner: string, embed: boolean, lookup: NoteLookup): string | null {
  const bar = inner.indexOf("|");
  // In a table the bar is written "\|"; the backslash is not part of the target.
  const target = (bar < 0 ? inner : inner.slice(0, bar)).replace(/\\$/, "").trim();
  const label = bar < 0 ? null : inner.slice(bar + 1).trim();
  if (target === "") return null;
  const hash = target.indexOf("#");
  const page = (hash < 0 ? target : target.slice(0, hash)).trim();

  if (embed) {
    if (isImageName(target)) {
      const url = lookup.image(target);
      if (url) {
        const sized = label !== null && SIZE_LABEL.test(label);
        const alt = label && !sized ? label : imageAltText(target.slice(target.lastIndexOf("/") + 1));
        return `![${alt}](${url}${sized ? ` =${label}` : ""})`;
      }
    } else {
      const title = page ? lookup.noteTitle(page) : null;
      if (title) return `[[${title}]]`;
    }
    return label ? `![${label}](${target})` : `[${target}](${target})`;
  }

  // A link to a heading of the same note points at no other note: its words stay.
  if (page === "") return label || target.slice(hash + 1).replace(/^\^/, "");
  const title = lookup.noteTitle(page) ?? page;
  return label && label.toLowerCase() !== title.toLowerCase() ? `${label} ([[${title}]])` : `[[${title}]]`;
}

/** "==text==" (text without "=") becomes "**text**". */
function rewriteHighlights(text: string): string {
  const marks = forwardFinder(text, "=");
  const ends = forwardFinder(text, "=");
  const out: string[] = [];
  let pos = 0;
  for (let i = marks(0); i >= 0; i = marks(i + 1)) {
    if (i < pos || text[i + 1] !== "=") continue;
    const end = ends(i + 2);
    if (end < 0) break;
    if (end === i + 2 || text[end + 1] !== "=") continue;
    out.push(text.slice(pos, i), `**${text.slice(i + 2, end)}**`);
    pos = end + 2;
  }
  out.push(text.slice(pos));
  return out.join("");
}

/** Every "%%" … "%%" comment, across lines. */
function removeComments(text: string): string {
  const out: string[] = [];
  let pos = 0;
  for (;;) {
    const open = text.indexOf("%%", pos);
    if (open < 0) break;
    const close = text.indexOf("%%", open + 2);
    if (close < 0) break;
    out.push(text.slice(pos, open));
    pos = close + 2;
  }
  out.push(text.slice(pos));
  return out.join("");
}
