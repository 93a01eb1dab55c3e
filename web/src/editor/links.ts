import { syntaxTree } from "@codemirror/language";
import { Facet, type EditorState, type Range } from "@codemirror/state";
import { Decoration, type DecorationSet, type EditorView } from "@codemirror/view";
import { forEachLineOnce, mappedDecorationPlugin, treeMapping, type DocRanges } from "./visible-decorations";

/** A plain web address in text: starts with http://, https:// or www. and runs to a delimiter. */
export const AUTO_LINK_RE = /(?<![([])(?:https?:\/\/|www\.)[^\s<>)\]"'`]+/g;

/** How far around a position `findLinkUrl` looks for an enclosing Markdown link. */
const LINK_SEARCH_RADIUS = 200;
const TRAILING_PUNCTUATION = /[.,;:!?)}\]>]+$/;

/** Opens an address a click in a note asks for, as the page decides (the desktop host or a new window). */
export type LinkOpener = (url: string) => void;

/** The opener an editor was given; without one, link clicks are left to the browser. */
export const linkOpener = Facet.define<LinkOpener, LinkOpener | null>({
  combine: (openers) => openers[0] ?? null,
});

/** Hands `url` to the editor's opener; false when the editor has none. */
export function openLinkFrom(view: EditorView, url: string): boolean {
  const open = view.state.facet(linkOpener);
  if (!open) return false;
  open(url);
  return true;
}

/** A web address with the punctuation that usually ends a sentence cut off its end. */
export function trimAutoLink(url: string): string {
  return url.replace(TRAILING_PUNCTUATION, "");
}

/** The address of the Markdown link or plain http(s) address at a document position, or null. */
export function findLinkUrl(view: { state: EditorState }, pos: number): string | null {
  const { state } = view;
  const doc = state.doc;
  let found: string | null = null;
  syntaxTree(state).iterate({
    from: Math.max(0, pos - LINK_SEARCH_RADIUS),
    to: Math.min(doc.length, pos + LINK_SEARCH_RADIUS),
    enter: (node) => {
      if (node.name !== "Link" || node.from > pos || node.to < pos) return;
      for (const url of node.node.getChildren("URL")) found = doc.sliceString(url.from, url.to);
    },
  });
  if (found) return found;
  const line = doc.lineAt(pos);
  const column = pos - line.from;
  for (const m of line.text.matchAll(/https?:\/\/[^\s)>\]]+/g)) {
    if (m.index <= column && column <= m.index + m[0].length) return m[0];
  }
  return null;
}

/** The plain addresses of one line as [start, end, address] with trailing punctuation cut. */
export function scanAutoLinks(text: string): [number, number, string][] {
  const out: [number, number, string][] = [];
  for (const m of text.matchAll(AUTO_LINK_RE)) {
    const url = trimAutoLink(m[0]);
    if (!url) continue;
    // "www." inside a longer address ("https://www.x") belongs to that address.
    const prev = text[m.index - 1];
    if (prev === "/" || prev === ":") continue;
    out.push([m.index, m.index + url.length, url]);
  }
  return out;
}

function autoLinkHref(url: string): string {
  return url.startsWith("www.") ? "https://" + url : url;
}

function fencedRanges(state: EditorState, from: number, to: number): [number, number][] {
  const out: [number, number][] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter: (node) => {
      if (node.name === "FencedCode") {
        out.push([node.from, node.to]);
        return false;
      }
      return node.name !== "Paragraph";
    },
  });
  return out;
}

/** Auto-link marks for the lines of the given ranges, skipping code. */
export function buildAutoLinkDecorations(state: EditorState, ranges: DocRanges): DecorationSet {
  const out: Range<Decoration>[] = [];
  const fencesOf = ranges.map(({ from, to }) => fencedRanges(state, from, to));
  forEachLineOnce(state.doc, ranges, (line, rangeIndex) => {
    const text = line.text;
    if (!text.includes("http") && !text.includes("www.")) return;
    if (text.trimStart().startsWith("```") || text.startsWith("    ")) return;
    if (fencesOf[rangeIndex].some(([a, b]) => line.from >= a && line.from <= b)) return;
    for (const [start, end, url] of scanAutoLinks(text)) {
      const before = text.slice(0, start);
      if (before.endsWith("](") || before.endsWith("![")) continue;
      if ((before.match(/`/g)?.length ?? 0) % 2 === 1) continue;
      out.push(
        Decoration.mark({ class: "cm-auto-link", attributes: { "data-url": autoLinkHref(url) } }).range(
          line.from + start,
          line.from + end,
        ),
      );
    }
  });
  return Decoration.set(out, true);
}

/** Plain web addresses drawn as links; Ctrl or Cmd with a click opens one. */
export function autoLinks() {
  return mappedDecorationPlugin(buildAutoLinkDecorations, treeMapping, undefined, {
      eventHandlers: {
        click(event, view) {
          if (!event.metaKey && !event.ctrlKey) return false;
          const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
          if (pos == null) return false;
          const line = view.state.doc.lineAt(pos);
          const column = pos - line.from;
          for (const [start, end, url] of scanAutoLinks(line.text)) {
            if (start <= column && column <= end) {
              if (!openLinkFrom(view, autoLinkHref(url))) return false;
              event.preventDefault();
              return true;
            }
          }
          return false;
        },
      },
    },
  );
}
