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

interface Context {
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

/** Converts one HTML note to Markdown. */
export function htmlToMarkdown(html: string): string {
  const doc = new DOMParser().parseFromString(html, "text/html");
  return finish(convertChildren(doc.body, { pre: false, listDepth: 0, inTable: false }));
}

/** The Markdown of `root`'s children, before the final pass. */
function convertChildren(root: Node, ctx: Context): string {
  const stack: Frame[] = [{ next: root.firstChild, parts: [], render: (c) => c, ctx }];
  for (;;) {
    const top = stack[stack.length - 1];
    const node = top.next;
    if (node === null) {
      stack.pop();
      const out = top.render(top.parts.join(""));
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
    const [render, inner] = ruleOf(element, name, top.ctx);
    stack.push({ next: element.firstChild, parts: [], render, ctx: inner });
  }
}

function textOf(text: string, ctx: Context): string {
  const clean = text.replace(CONTROL, "");
  if (ctx.pre) return clean.replace(/ /g, PRE_SPACE).replace(/\t/g, PRE_TAB).replace(/\r\n?/g, "\n");
  // White space runs as a browser shows them; a no-break space is a plain space of its own.
  return clean.replace(/[ \t\n\r\f]+/g, " ").replace(/\u00a0/g, " ");
}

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
  const m = /^(\s*)([\s\S]*?)(\s*)$/.exec(content) as RegExpExecArray;
  return m[2] ? `${m[1]}${mark}${m[2]}${mark}${m[3]}` : content;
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
