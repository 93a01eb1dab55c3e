// Apple Notes' HTML export turned into Markdown. The page's own HTML parser reads the file, so
// every character reference is decoded and elements nest as a browser nests them; the tree is
// walked with a stack of its own, so a file of any depth converts without deep recursion.

/** Marks that the final pass resolves; none can stand in a note's text (control characters are dropped). */
const INDENT = "\u0001"; // one space of list indentation, kept by the line trim
const PRE_SPACE = "\u0002"; // a space inside preformatted text
const PRE_TAB = "\u0003"; // a tab inside preformatted text
const BREAK = "\u0004"; // a line end, unless the text already stands at the start of a line

const BREAKS = new RegExp(`[ \\t]*${BREAK}+`, "g");
// Control characters (tab, line feed and carriage return aside), the final pass's marks among them.
// eslint-disable-next-line no-control-regex -- matching them is the point
const CONTROL = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/g;

/** Elements whose content never reaches the note. */
const DROPPED = new Set(["script", "style", "template", "head", "title", "noscript", "iframe", "object", "embed", "svg", "math"]);

/**
 * Elements nested deeper than this keep their text but lose their marks: each level rewrites its
 * whole content, so a hostile depth would cost depth × size, and no real note nests this far.
 */
const MAX_MARKED_DEPTH = 32;

interface Context {
  /** Elements above this one. */
  depth: number;
  pre: boolean;
  listDepth: number;
  inTable: boolean;
}

interface Frame {
  next: Node | null;
  parts: string[];
  render: (content: string) => string;
  ctx: Context;
}

/**
 * Open elements beyond which a file is read as text alone: browsers parse very deep nesting in
 * time that grows with depth × size (seconds at 20,000 levels, a crash at 200,000), and no note
 * nests anywhere near this far.
 */
export const MAX_OPEN_ELEMENTS = 1000;

/** Elements with no end tag, and those whose end tag the parser implies (they never nest deeply). */
const NOT_NESTING = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr", "li", "p", "td", "th", "tr", "option", "dt", "dd"]);

/** Whether more than `MAX_OPEN_ELEMENTS` elements would stand open at once: one pass over the tags. */
export function nestsTooDeep(html: string): boolean {
  let depth = 0;
  for (let at = html.indexOf("<"); at >= 0; at = html.indexOf("<", at + 1)) {
    const closing = html[at + 1] === "/";
    const m = /^[A-Za-z][A-Za-z0-9-]*/.exec(html.slice(at + (closing ? 2 : 1), at + 34));
    if (!m || NOT_NESTING.has(m[0].toLowerCase())) continue;
    if (closing) depth = Math.max(0, depth - 1);
    else if (++depth > MAX_OPEN_ELEMENTS) return true;
  }
  return false;
}

/** Converts one HTML note to Markdown; a file nested deeper than any note keeps its text alone. */
export function htmlToMarkdown(html: string): string {
  if (nestsTooDeep(html)) return textOnly(html);
  const doc = new DOMParser().parseFromString(html, "text/html");
  return finish(convertChildren(doc.body, { depth: 0, pre: false, listDepth: 0, inTable: false }));
}

/** The words of an HTML text without its tags, scripts and styles; the parser then only decodes references. */
function textOnly(html: string): string {
  const out: string[] = [];
  let pos = 0;
  const lower = html.toLowerCase();
  for (let at = html.indexOf("<"); at >= 0; at = html.indexOf("<", pos)) {
    out.push(html.slice(pos, at));
    const dropped = /^<(script|style|template)[\s>]/.exec(lower.slice(at, at + 11));
    const end = dropped ? lower.indexOf(`</${dropped[1]}`, at) : html.indexOf(">", at);
    if (end < 0) {
      pos = at; // a "<" that opens no tag is text
      break;
    }
    out.push(" ");
    pos = html.indexOf(">", end) + 1 || html.length;
  }
  out.push(html.slice(pos));
  const doc = new DOMParser().parseFromString(out.join("").replace(/</g, "&lt;"), "text/html");
  return finish(textOf(doc.body.textContent ?? "", { depth: 0, pre: false, listDepth: 0, inTable: false }));
}

/** The Markdown of `root`'s children, before the final pass. */
function convertChildren(root: Node, ctx: Context): string {
  const stack: Frame[] = [{ next: root.firstChild, parts: [], render: (c) => c, ctx }];
  for (;;) {
    const top = stack[stack.length - 1];
    const node = top.next;
    if (node === null) {
      stack.pop();
      const out = top.render(top.parts.length === 1 ? top.parts[0] : top.parts.join(""));
      if (stack.length === 0) return out;
      stack[stack.length - 1].parts.push(out);
      continue;
    }
    top.next = node.nextSibling;
    if (node.nodeType === Node.TEXT_NODE) {
      top.parts.push(textOf(node.nodeValue ?? "", top.ctx));
      continue;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    const element = node as Element;
    const name = element.localName;
    if (DROPPED.has(name)) continue;
    const leaf = leafOf(element, name, top.ctx);
    if (leaf !== null) {
      top.parts.push(leaf);
      continue;
    }
    const deeper = { ...top.ctx, depth: top.ctx.depth + 1 };
    const [render, inner] = deeper.depth > MAX_MARKED_DEPTH ? [keep, deeper] : ruleOf(element, name, deeper);
    stack.push({ next: element.firstChild, parts: [], render, ctx: inner });
  }
}

function textOf(text: string, ctx: Context): string {
  const clean = text.replace(CONTROL, "");
  if (ctx.pre) return clean.replace(/ /g, PRE_SPACE).replace(/\t/g, PRE_TAB).replace(/\r\n?/g, "\n");
  // White space runs as a browser shows them; a no-break space is a plain space of its own.
  return clean.replace(/[ \t\n\r\f]+/g, " ").replace(/\u00a0/g, " ");
}

const keep = (content: string) => content;

/** Elements converted whole, without walking their children; null for the others. */
function leafOf(element: Element, name: string, ctx: Context): string | null {
  switch (name) {
    case "br":
      return "\n";
    case "img": {
      const src = element.getAttribute("src");
      if (!src) return "";
      return `![${(element.getAttribute("alt") ?? "").replace(/[[\]\n]/g, "")}](${src.replace(/ /g, "%20")})`;
    }
    case "table":
      // A table inside a table cell cannot be a Markdown table: its words stay.
      return ctx.inTable ? textOf(element.textContent ?? "", ctx) : `${BREAK}\n${tableOf(element as HTMLTableElement, ctx)}\n\n`;
    default:
      return null;
  }
}

/** How an element's converted content is written, and the context its children are read in. */
function ruleOf(element: Element, name: string, ctx: Context): [(content: string) => string, Context] {
  const same = (render: (c: string) => string): [(c: string) => string, Context] => [render, ctx];
  const heading = /^h([1-6])$/.exec(name);
  if (heading) return same((c) => (c.trim() ? `${BREAK}${"#".repeat(Number(heading[1]))} ${oneLine(c)}\n\n` : ""));
  switch (name) {
    case "b":
    case "strong":
      return same((c) => wrap(c, "**"));
    case "i":
    case "em":
      return same((c) => wrap(c, "*"));
    case "s":
    case "strike":
    case "del":
      return same((c) => wrap(c, "~~"));
    case "a": {
      const href = element.getAttribute("href");
      return same((c) => (href && c.trim() ? `[${c.trim()}](${href.replace(/ /g, "%20")})` : c));
    }
    case "ul":
    case "ol":
      return [(c) => `${BREAK}${c}\n`, { ...ctx, listDepth: ctx.listDepth + 1 }];
    case "li": {
      const marker = (element.getAttribute("class") ?? "").includes("todo") ? "- [ ] " : "- ";
      const indent = INDENT.repeat(2 * Math.max(0, ctx.listDepth - 1));
      return same((c) => `${BREAK}${indent}${marker}${c.trim().replace(/\n\s*\n/g, "\n")}\n`);
    }
    case "p":
      return same((c) => `${BREAK}${c}\n\n`);
    case "div":
      return same((c) => `${BREAK}${c}\n`);
    case "code":
      return same((c) => (ctx.pre || !c.trim() ? c : `\`${c}\``));
    case "pre":
      return [(c) => `${BREAK}\`\`\`\n${c.replace(/^\n|\n$/g, "")}\n\`\`\`\n`, { ...ctx, pre: true }];
    case "blockquote":
      return same((c) => `${BREAK}${finish(c).split("\n").map((line) => `> ${line}`).join("\n")}\n`);
    default:
      return same((c) => c);
  }
}

/** An inline mark around content, outside its outer spaces ("** a **" is no emphasis). */
function wrap(content: string, mark: string): string {
  const start = content.length - content.trimStart().length;
  const end = content.trimEnd().length;
  return end > start ? `${content.slice(0, start)}${mark}${content.slice(start, end)}${mark}${content.slice(end)}` : content;
}

const oneLine = (text: string) => finish(text).replace(/\s*\n\s*/g, " ");

/** A Markdown table of the element's rows: the first row is the header, short rows are padded. */
function tableOf(table: HTMLTableElement, ctx: Context): string {
  const rows = [...table.rows].map((row) =>
    [...row.cells].map((cell) => oneLine(convertChildren(cell, { ...ctx, inTable: true })).replace(/\|/g, "\\|")),
  );
  if (rows.length === 0) return "";
  const width = Math.max(1, ...rows.map((r) => r.length));
  const line = (cells: string[]) => `| ${Array.from({ length: width }, (_, i) => cells[i] ?? "").join(" | ")} |`;
  return [line(rows[0]), line(Array.from({ length: width }, () => "---")), ...rows.slice(1).map(line)].join("\n");
}

/** Resolves the marks, trims every line, and keeps at most one empty line in a row. */
function finish(text: string): string {
  return text
    .replace(BREAKS, (_m, at: number, whole: string) => (at === 0 || whole[at - 1] === "\n" ? "" : "\n"))
    .replace(/^[ \t]+|[ \t]+$/gm, "")
    .replaceAll(INDENT, " ")
    .replaceAll(PRE_SPACE, " ")
    .replaceAll(PRE_TAB, "\t")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}
