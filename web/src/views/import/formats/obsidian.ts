// Obsidian's own Markdown turned into this application's Markdown.
import { forwardFinder } from "./text-scan";

/**
 * Rewrites an Obsidian note: wiki links stay wiki links ("[[Plan|the plan]]" becomes
 * "[[Plan]]"), embeds become plain links ("![[map.png]]" → "[map.png](map.png)", a labelled
 * embed "![[img.png|100]]" → "![100](img.png)"), "==text==" becomes bold, "%%" comments go,
 * callout markers become a bold type label, and CR LF becomes LF.
 */
export function convertObsidianSyntax(content: string): string {
  let text = rewriteAliasedLinks(content);
  text = rewriteEmbeds(text);
  text = rewriteHighlights(text);
  text = removeComments(text);
  text = text.replace(/^>[ \t]*\[!(\w+)\][ \t]*/gm, (_m, type: string) => `> **${type[0].toUpperCase()}${type.slice(1)}:** `);
  return text.replace(/\r\n/g, "\n");
}

/** "[[target|label]]" (target without "]" or "|", label without "]"). */
function rewriteAliasedLinks(text: string): string {
  const opens = forwardFinder(text, "[[");
  const bars = forwardFinder(text, "|");
  // Two finders for "]": one follows the openers, one the bars, so each only moves forward.
  const targetEnds = forwardFinder(text, "]");
  const closes = forwardFinder(text, "]");
  const out: string[] = [];
  let pos = 0;
  for (let i = opens(0); i >= 0; i = opens(i + 1)) {
    const bar = bars(i + 2);
    const close = targetEnds(i + 2);
    if (bar < 0) break; // no "|" ahead: no later opener can match either
    if (close >= 0 && close < bar) continue; // a "]" inside the target
    if (bar === i + 2) continue;
    const end = closes(bar + 1);
    if (end < 0) break;
    if (end === bar + 1 || text[end + 1] !== "]") continue;
    const target = text.slice(i + 2, bar);
    const embed = text[i - 1] === "!";
    const start = embed ? i - 1 : i;
    out.push(text.slice(pos, start), embed ? `![${text.slice(bar + 1, end)}](${target})` : `[[${target}]]`);
    pos = end + 2;
    i = pos - 1;
  }
  out.push(text.slice(pos));
  return out.join("");
}

/** "![[name]]" (name without "]"). */
function rewriteEmbeds(text: string): string {
  const opens = forwardFinder(text, "![[");
  const closes = forwardFinder(text, "]");
  const out: string[] = [];
  let pos = 0;
  for (let i = opens(0); i >= 0; i = opens(i + 1)) {
    if (i < pos) continue;
    const end = closes(i + 3);
    if (end < 0) break;
    if (end === i + 3 || text[end + 1] !== "]") continue;
    const name = text.slice(i + 3, end);
    out.push(text.slice(pos, i), `[${name}](${name})`);
    pos = end + 2;
  }
  out.push(text.slice(pos));
  return out.join("");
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
