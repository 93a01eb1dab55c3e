// Apple Notes' HTML export turned into Markdown by a fixed list of whole-text rewrites. Every
// rewrite scans forward with remembered positions, so a file of any size full of unclosed tags
// converts in time proportional to its length.
import { asciiLower, forwardFinder } from "./text-scan";

/** An element rewrite: an opening tag of one of `names`, the shortest stretch to the first of `closers`. */
interface ElementRule {
  names: string[];
  closers: string[];
  /** Whether this opening tag (as written, from "<" to ">") is one the rule takes. */
  accepts?: (openTag: string) => boolean;
  render: (content: string, openTag: string) => string;
}

const element = (name: string, render: ElementRule["render"]): ElementRule => ({
  names: [name],
  closers: [`</${name}>`],
  render,
});

const HREF = /href="([^"]*)"/i;
const CLASS = /class="([^"]*)"/i;
const SRC = /src="([^"]*)"/i;
const ALT = /alt="([^"]*)"/i;

/** Converts one HTML note to Markdown. */
export function htmlToMarkdown(html: string): string {
  let text = removeFrom(html, "<!doctype", ">");
  text = rewriteTags(text, "html", () => "");
  text = replaceLiteral(text, "</html>", "");
  text = rewriteElements(text, { ...element("head", () => ""), accepts: (tag) => tag.toLowerCase() === "<head>" });
  text = rewriteTags(text, "body", () => "");
  text = replaceLiteral(text, "</body>", "");
  for (const [name, mark] of [["h1", "#"], ["h2", "##"], ["h3", "###"], ["h4", "####"]] as const) {
    text = rewriteElements(text, element(name, (c) => `${mark} ${c}\n\n`));
  }
  text = rewriteElements(text, { names: ["b", "strong"], closers: ["</b>", "</strong>"], render: (c) => `**${c}**` });
  text = rewriteElements(text, { names: ["i", "em"], closers: ["</i>", "</em>"], render: (c) => `*${c}*` });
  text = rewriteElements(text, element("u", (c) => c));
  text = rewriteElements(text, element("s", (c) => `~~${c}~~`));
  text = rewriteElements(text, {
    ...element("a", (c, tag) => `[${c}](${HREF.exec(tag)?.[1] ?? ""})`),
    accepts: (tag) => HREF.test(tag),
  });
  for (const list of ["ul", "ol"]) {
    text = rewriteTags(text, list, () => "\n");
    text = replaceLiteral(text, `</${list}>`, "\n");
  }
  text = rewriteElements(text, {
    ...element("li", (c) => `- [ ] ${c}\n`),
    accepts: (tag) => (CLASS.exec(tag)?.[1] ?? "").includes("todo"),
  });
  text = rewriteElements(text, element("li", (c) => `- ${c}\n`));
  text = rewriteTags(text, "br", () => "\n");
  text = rewriteElements(text, element("p", (c) => `${c}\n\n`));
  text = rewriteElements(text, element("div", (c) => `${c}\n`));
  text = rewriteElements(text, element("code", (c) => `\`${c}\``));
  text = rewriteElements(text, element("pre", (c) => "```\n" + c + "\n```\n"));
  text = rewriteElements(text, element("blockquote", (c) => `> ${c}\n`));
  text = rewriteTags(text, "img", (tag) => {
    const src = SRC.exec(tag);
    if (!src) return null;
    const alt = ALT.exec(tag.slice(src.index + src[0].length));
    return `![${alt ? alt[1] : ""}](${src[1]})`;
  });
  text = removeFrom(text, "<", ">");
  text = text
    .replace(/&(lt|gt|quot|#39|nbsp);/g, (_m, ref: string) => ENTITIES[ref])
    .replace(/&amp;/g, "&")
    .replace(/\n{3,}/g, "\n\n");
  return text.trim();
}

const ENTITIES: Record<string, string> = { lt: "<", gt: ">", quot: '"', "#39": "'", nbsp: " " };

/** Finds opening tags `<name` followed by white space, "/" or ">", each with the index of its ">". */
function openingTags(text: string, lower: string, names: string[]) {
  const finders = names.map((n) => ({ name: n, find: forwardFinder(lower, `<${n}`) }));
  const gts = forwardFinder(text, ">");
  /** The next complete opening tag at or after `from`: [start, index of its ">"], or null when none can follow. */
  return (from: number): [number, number] | null => {
    let at = from;
    for (;;) {
      let best = -1;
      let bestLen = 0;
      for (const f of finders) {
        const i = f.find(at);
        if (i >= 0 && (best < 0 || i < best)) {
          best = i;
          bestLen = f.name.length;
        }
      }
      if (best < 0) return null;
      const next = text[best + 1 + bestLen];
      if (next === undefined) return null;
      if (next === ">" || next === "/" || /\s/.test(next)) {
        const gt = gts(best + 1 + bestLen);
        return gt < 0 ? null : [best, gt];
      }
      at = best + 1;
    }
  };
}

/** Replaces each matching element (opening tag, shortest content, first closer) by its rendering. */
function rewriteElements(text: string, rule: ElementRule): string {
  const lower = asciiLower(text);
  const next = openingTags(text, lower, rule.names);
  const closers = rule.closers.map((c) => ({ length: c.length, find: forwardFinder(lower, c) }));
  const out: string[] = [];
  let pos = 0;
  let from = 0;
  for (;;) {
    const tag = next(from);
    if (!tag) break;
    const [start, gt] = tag;
    let close = -1;
    let closeLength = 0;
    for (const c of closers) {
      const i = c.find(gt + 1);
      if (i >= 0 && (close < 0 || i < close)) {
        close = i;
        closeLength = c.length;
      }
    }
    if (close < 0) break; // no closer ahead: no later opening tag can close either
    const openTag = text.slice(start, gt + 1);
    if (rule.accepts && !rule.accepts(openTag)) {
      from = start + 1;
      continue;
    }
    out.push(text.slice(pos, start), rule.render(text.slice(gt + 1, close), openTag));
    pos = from = close + closeLength;
  }
  out.push(text.slice(pos));
  return out.join("");
}

/** Replaces each opening tag of `name` by what `render` gives (null keeps the tag). */
function rewriteTags(text: string, name: string, render: (tag: string) => string | null): string {
  const next = openingTags(text, asciiLower(text), [name]);
  const out: string[] = [];
  let pos = 0;
  let from = 0;
  for (let tag = next(from); tag; tag = next(from)) {
    const [start, gt] = tag;
    const replacement = render(text.slice(start, gt + 1));
    if (replacement !== null) {
      out.push(text.slice(pos, start), replacement);
      pos = gt + 1;
    }
    from = gt + 1;
  }
  out.push(text.slice(pos));
  return out.join("");
}

/** Replaces every occurrence of `literal` (any letter case) by `replacement`. */
function replaceLiteral(text: string, literal: string, replacement: string): string {
  const lower = asciiLower(text);
  const out: string[] = [];
  let pos = 0;
  for (let i = lower.indexOf(literal); i >= 0; i = lower.indexOf(literal, pos)) {
    out.push(text.slice(pos, i), replacement);
    pos = i + literal.length;
  }
  out.push(text.slice(pos));
  return out.join("");
}

/** Removes every stretch from `open` (any letter case) to the next `close`. */
function removeFrom(text: string, open: string, close: string): string {
  const lower = asciiLower(text);
  const out: string[] = [];
  let pos = 0;
  for (;;) {
    const i = lower.indexOf(open, pos);
    if (i < 0) break;
    const end = text.indexOf(close, i + open.length);
    if (end < 0) break;
    out.push(text.slice(pos, i));
    pos = end + close.length;
  }
  out.push(text.slice(pos));
  return out.join("");
}
