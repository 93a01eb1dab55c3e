// Obsidian's own Markdown turned into this application's Markdown. Code is never rewritten:
// the editor's Markdown parser says where code is, and every rewrite looks only at the rest.
import { imageAltText } from "../../../editor/image-insert";
import { markupSpans, maskSpans, nonProseSpans, type Span } from "./markdown-spans";
import { forwardFinder } from "./text-scan";
import { isImageName, NO_LOOKUP, type FoundNote, type NoteLookup } from "./vault-files";

// Stand-ins for masked characters: nothing may match across a code block or a comment; a
// highlight may hold inline code or a link, a link holds neither.
const BLOCK = "\u0000";
const INLINE = "\u0001";

/** A note's text with LF line ends and where its code is, read once for its tags and its rewrite. */
export interface ObsidianText {
  text: string;
  /** The text with code blocks masked as BLOCK and inline code as INLINE. */
  codeMask: string;
  /** The "%%" comments outside code, each from its opening "%%" to the end of its closing one. */
  comments: Span[];
  /** Everything that is no prose for a tag: code, HTML markup, escapes and the comments. */
  nonProse: Span[];
}

/**
 * Reads a note's text: CR LF becomes LF, the syntax tree marks code, and the comments are paired
 * over what is not code. A "%%" that no later "%%" outside code closes opens no comment. Where a
 * fence opens inside a comment, the tree's code block decides: a closing "%%" inside it is code,
 * so that comment stays text.
 */
export function readObsidianText(content: string): ObsidianText {
  const text = content.includes("\r\n") ? content.replace(/\r\n/g, "\n") : content;
  const markup = markupSpans(text);
  const { inlineCode, codeBlocks } = markup;
  const codeMask = maskSpans(maskSpans(text, codeBlocks, BLOCK), inlineCode, INLINE);
  const comments: Span[] = [];
  for (let open = codeMask.indexOf("%%"); open >= 0; ) {
    const close = codeMask.indexOf("%%", open + 2);
    if (close < 0) break;
    comments.push({ from: open, to: close + 2 });
    open = codeMask.indexOf("%%", close + 2);
  }
  return { text, codeMask, comments, nonProse: [...nonProseSpans(markup), ...comments] };
}

/** Called for each wiki link that leads to a note of the vault, with the title written between its brackets. */
export type OnNoteLink = (label: string, note: FoundNote) => void;

/**
 * Rewrites an Obsidian note, outside its code only: "%%" comments go; wiki links stay wiki links
 * to the note of the file they name (see `rewriteOne` for the forms); an embedded picture that
 * `lookup` holds becomes an inline image, an embedded note a link to it, any other embed a plain
 * link; "==text==" becomes bold; callout markers become a bold type label; CR LF becomes LF.
 */
export function convertObsidianSyntax(content: string | ObsidianText, lookup: NoteLookup = NO_LOOKUP, onLink?: OnNoteLink): string {
  const { text, codeMask, comments } = typeof content === "string" ? readObsidianText(content) : content;
  const mask = maskSpans(codeMask, comments, BLOCK);
  const edits: Edit[] = comments.map(({ from, to }) => ({ from, to, insert: "" }));
  const links = findWikiLinks(mask);
  for (const link of links) {
    const insert = rewriteOne(text.slice(link.from + (link.embed ? 3 : 2), link.to - 2), link.embed, lookup, onLink);
    if (insert !== null) edits.push({ from: link.from, to: link.to, insert });
  }
  const linkMask = maskSpans(mask, links, INLINE);
  for (const edit of highlightMarks(linkMask)) edits.push(edit);
  for (const m of mask.matchAll(/^>[ \t]*\[!(\w+)\][ \t]*/gm)) {
    const type = m[1];
    edits.push({ from: m.index, to: m.index + m[0].length, insert: `> **${type[0].toUpperCase()}${type.slice(1)}:** ` });
  }
  return applyEdits(text, edits);
}

interface Edit {
  from: number;
  to: number;
  insert: string;
}

/** The text with each edit made; edits never overlap, as each rewrite masks what the others take. */
function applyEdits(text: string, edits: Edit[]): string {
  if (edits.length === 0) return text;
  edits.sort((a, b) => a.from - b.from || a.to - b.to);
  const out: string[] = [];
  let pos = 0;
  for (const { from, to, insert } of edits) {
    if (from < pos) throw new RangeError(`Overlapping rewrite at ${from} (the previous one ends at ${pos})`);
    out.push(text.slice(pos, from), insert);
    pos = to;
  }
  out.push(text.slice(pos));
  return out.join("");
}

interface WikiLinkSpan extends Span {
  embed: boolean;
}

/** "[[target]]", "[[target|label]]" and their "![[…]]" embeds in the mask (no "[", "]", line end or code inside). */
function findWikiLinks(mask: string): WikiLinkSpan[] {
  const opens = forwardFinder(mask, "[[");
  const closes = forwardFinder(mask, "]");
  const brackets = forwardFinder(mask, "[");
  const lineEnds = forwardFinder(mask, "\n");
  const blocks = forwardFinder(mask, BLOCK);
  const inlines = forwardFinder(mask, INLINE);
  const found: WikiLinkSpan[] = [];
  let pos = 0;
  for (let i = opens(0); i >= 0; i = opens(Math.max(i + 1, pos))) {
    const end = closes(i + 2);
    if (end < 0) break; // no "]" ahead: no later opener can close either
    if (mask[end + 1] !== "]") continue;
    const inside = (at: number) => at >= 0 && at < end;
    if (inside(brackets(i + 2)) || inside(lineEnds(i + 2)) || inside(blocks(i + 2)) || inside(inlines(i + 2))) continue;
    if (end === i + 2) continue;
    const embed = i > pos && mask[i - 1] === "!";
    found.push({ from: embed ? i - 1 : i, to: end + 2, embed });
    pos = end + 2;
  }
  return found;
}

const SIZE_LABEL = /^\d+(x\d+)?$/;

const sameName = (a: string, b: string) => a.normalize("NFC").toLowerCase() === b.normalize("NFC").toLowerCase();

/**
 * One link's replacement, or null when it stays as written. A link to a note keeps the words
 * the user wrote and points at that note's title:
 * - «[[Note]]» to the note titled Note stays as written; «[[folder/Note]]» becomes «[[Note]]»;
 * - an alias «[[Alias]]» becomes «Alias ([[Note]])», a label «[[x|words]]» «words ([[Note]])»;
 * - a heading keeps its words after the link («[[Note#Steps]]» → «[[Note]] > Steps»), a block id goes.
 * A link that names no file of the vault stays as written.
 */
function rewriteOne(inner: string, embed: boolean, lookup: NoteLookup, onLink?: OnNoteLink): string | null {
  const bar = inner.indexOf("|");
  // In a table the bar is written "\|"; the backslash is not part of the target.
  const target = (bar < 0 ? inner : inner.slice(0, bar)).replace(/\\$/, "").trim();
  const label = bar < 0 ? null : inner.slice(bar + 1).trim();
  if (target === "") return null;
  const hash = target.indexOf("#");
  const page = (hash < 0 ? target : target.slice(0, hash)).trim();
  const heading = hash < 0 ? "" : target.slice(hash + 1).trim();

  if (embed) {
    if (isImageName(target)) {
      const url = lookup.image(target);
      if (url) {
        const sized = label !== null && SIZE_LABEL.test(label);
        const alt = label && !sized ? label : imageAltText(target.slice(target.lastIndexOf("/") + 1));
        return `![${alt}](${url}${sized ? ` =${label}` : ""})`;
      }
    } else {
      const found = page ? lookup.note(page) : null;
      if (found) {
        onLink?.(found.title, found);
        return `[[${found.title}]]`;
      }
    }
    return label ? `![${label}](${target})` : `[${target}](${target})`;
  }

  // A link to a heading of the same note points at no other note: its words stay.
  if (page === "") return label || heading.replace(/^\^/, "");
  const found = lookup.note(page);
  if (!found) return null;
  const { title } = found;
  const link = (written: string) => {
    onLink?.(written, found);
    return `[[${written}]]`;
  };
  if (label) return sameName(label, title) ? link(title) : `${label} (${link(title)})`;
  const after = heading && !heading.startsWith("^") ? ` > ${heading}` : "";
  if (found.viaAlias) return `${page} (${link(title)})${after}`;
  return link(sameName(page, title) ? page : title) + after;
}

/** The "=" pairs of "==text==" (text without "=", code block or comment) as edits to "**". */
function highlightMarks(mask: string): Edit[] {
  const marks = forwardFinder(mask, "=");
  const ends = forwardFinder(mask, "=");
  const blocks = forwardFinder(mask, BLOCK);
  const edits: Edit[] = [];
  let pos = 0;
  for (let i = marks(0); i >= 0; i = marks(i + 1)) {
    if (i < pos || mask[i + 1] !== "=") continue;
    const end = ends(i + 2);
    if (end < 0) break;
    if (end === i + 2 || mask[end + 1] !== "=") continue;
    const block = blocks(i + 2);
    if (block >= 0 && block < end) continue;
    edits.push({ from: i, to: i + 2, insert: "**" }, { from: end, to: end + 2, insert: "**" });
    pos = end + 2;
  }
  return edits;
}
