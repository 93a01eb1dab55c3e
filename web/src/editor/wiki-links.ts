import type { EditorState, Range } from "@codemirror/state";
import { Decoration, WidgetType, type DecorationSet } from "@codemirror/view";
import { mappedDecorationPlugin, wholeLines, type DocRanges, type MappedOptions } from "./visible-decorations";

/**
 * A wiki link: "[[", a title, "]]". A link written across a line break stays
 * plain text: the editor cannot draw one widget over two lines, and a title
 * never holds a line break.
 */
export const WIKI_LINK_RE = /\[\[([^\]\n]+)\]\]/g;

/** The titles of every wiki link in the text, trimmed, each once, in order of first appearance. */
export function extractWikiLinks(text: string): string[] {
  const seen = new Set<string>();
  for (const m of text.matchAll(WIKI_LINK_RE)) seen.add(m[1].trim());
  return [...seen];
}

/** A wiki link drawn as a link away from the caret line. */
export class WikiLinkWidget extends WidgetType {
  constructor(
    readonly title: string,
    readonly onClick?: (title: string) => void,
  ) {
    super();
  }
  eq(other: WikiLinkWidget) {
    return other.title === this.title;
  }
  toDOM() {
    const span = document.createElement("span");
    span.className = "cm-wiki-link";
    span.textContent = this.title;
    span.title = "Open: " + this.title;
    if (this.onClick) {
      const onClick = this.onClick;
      span.style.cursor = "pointer";
      // Keep the caret where it is: the click leaves the note.
      span.addEventListener("mousedown", (e) => e.preventDefault());
      span.addEventListener("click", (e) => {
        e.preventDefault();
        e.stopPropagation();
        onClick(this.title);
      });
    }
    return span;
  }
  ignoreEvent() {
    return true;
  }
}

/** Options of `wikiLinks`. */
export interface WikiLinkOptions {
  onLinkClick?: (title: string) => void;
}

const bracketMark = Decoration.mark({ class: "cm-wiki-bracket" });
const editingMark = Decoration.mark({ class: "cm-wiki-link-editing" });

/** Wiki-link decorations for the lines `ranges` touch: plain marks on the caret line, widgets elsewhere. */
export function buildWikiLinkDecorations(state: EditorState, ranges: DocRanges, onLinkClick?: (title: string) => void): DecorationSet {
  const caretLine = state.doc.lineAt(state.selection.main.head);
  const out: Range<Decoration>[] = [];
  for (const { from, to } of wholeLines(state.doc, ranges)) {
    const text = state.doc.sliceString(from, to);
    for (const m of text.matchAll(WIKI_LINK_RE)) {
      const start = from + m.index;
      const end = start + m[0].length;
      if (start >= caretLine.from && start <= caretLine.to) {
        out.push(bracketMark.range(start, start + 2));
        out.push(editingMark.range(start + 2, end - 2));
        out.push(bracketMark.range(end - 2, end));
      } else {
        out.push(Decoration.replace({ widget: new WikiLinkWidget(m[1].trim(), onLinkClick) }).range(start, end));
      }
    }
  }
  return Decoration.set(out, true);
}

/**
 * How wiki links follow updates: a link is drawn from its own line and from
 * whether the caret is on it, so the caret's old and new lines are redone
 * when it moves between lines.
 */
export const wikiLinkMapping: MappedOptions = {
  alsoRedo: ({ startState, state, changes }) => {
    const before = changes.mapPos(startState.selection.main.head);
    const after = state.selection.main.head;
    if (state.doc.lineAt(before).number === state.doc.lineAt(after).number) return [];
    return [
      { from: before, to: before },
      { from: after, to: after },
    ];
  },
  followSelection: true,
};

/** Draws «[[title]]» as a link that calls `onLinkClick` with the title. */
export function wikiLinks(options: WikiLinkOptions = {}) {
  return mappedDecorationPlugin((state, ranges) => buildWikiLinkDecorations(state, ranges, options.onLinkClick), wikiLinkMapping);
}
