// Syntax highlighting of the visible part of the document that costs the
// same at the end of a long note as at its start. The stock tree highlighter
// reaches the viewport by stepping through every top-level block before it,
// and it does so after each keystroke (every edit brings a new tree): on a
// 512 KB note that walk alone took about 3 ms a keystroke. This one enters
// each node at the first child that reaches the range, which a balanced tree
// answers in logarithmic time, and gives the same spans as the stock one.
import { NodeProp, type SyntaxNode, type Tree, type TreeCursor } from "@lezer/common";
import { HighlightStyle, syntaxTree } from "@codemirror/language";
import { Prec, RangeSetBuilder, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { getStyleTags, type Highlighter } from "@lezer/highlight";
import { syntaxTreeRedo } from "./syntax-tree-redo";
import { inBands, updateMappedDecorations, wholeLines, type DocRanges, type MappedOptions } from "./visible-decorations";

/**
 * Calls `putStyle` in document order for each stretch of `from`..`to` that
 * `highlighters` give classes, like `highlightTree` from @lezer/highlight.
 */
export function highlightTreeRange(
  tree: Tree,
  highlighters: readonly Highlighter[],
  putStyle: (from: number, to: number, classes: string) => void,
  from = 0,
  to = tree.length,
): void {
  const builder = new SpanBuilder(from, highlighters, putStyle);
  builder.highlightRange(tree.cursor(), from, to, "", highlighters);
  builder.flush(to);
}

function classesFor(highlighters: readonly Highlighter[], tags: Parameters<Highlighter["style"]>[0]): string {
  let result = "";
  for (const h of highlighters) {
    const cls = h.style(tags);
    if (cls) result = result ? `${result} ${cls}` : cls;
  }
  return result;
}

function forScope(highlighters: readonly Highlighter[], type: SyntaxNode["type"]): readonly Highlighter[] {
  return highlighters.filter((h) => !h.scope || h.scope(type));
}

/** Joins neighbouring stretches of the same classes into one span. */
class SpanBuilder {
  private cls = "";
  // Each grammar's top node comes up once per block: its highlighters are chosen once per build.
  private readonly scoped = new Map<SyntaxNode["type"], readonly Highlighter[]>();
  constructor(
    private at: number,
    readonly highlighters: readonly Highlighter[],
    private readonly put: (from: number, to: number, classes: string) => void,
  ) {}

  private forScope(type: SyntaxNode["type"]): readonly Highlighter[] {
    let found = this.scoped.get(type);
    if (!found) this.scoped.set(type, (found = forScope(this.highlighters, type)));
    return found;
  }

  private startSpan(at: number, cls: string) {
    if (cls === this.cls) return;
    this.flush(at);
    if (at > this.at) this.at = at;
    this.cls = cls;
  }

  flush(to: number) {
    if (to > this.at && this.cls) this.put(this.at, to, this.cls);
  }

  highlightRange(cursor: TreeCursor, from: number, to: number, inherited: string, highlighters: readonly Highlighter[]): void {
    const { type, from: start, to: end } = cursor;
    if (start >= to || end <= from) return;
    if (type.isTop) highlighters = this.forScope(type);
    let cls = inherited;
    const rule = getStyleTags(cursor);
    const tagCls = rule ? classesFor(highlighters, rule.tags) : "";
    if (tagCls) {
      cls = cls ? `${cls} ${tagCls}` : tagCls;
      if (rule!.inherit) inherited = inherited ? `${inherited} ${tagCls}` : tagCls;
    }
    this.startSpan(Math.max(from, start), cls);
    if (rule?.opaque) return;
    const mounted = cursor.tree?.prop(NodeProp.mounted);
    if (mounted?.overlay) {
      // An overlay (HTML inside Markdown, say) interleaves two trees; these are short, so walk them whole.
      const overlay = mounted.overlay;
      const inner = cursor.node.enter(overlay[0].from + start, 1)!;
      const innerHighlighters = this.forScope(mounted.tree.type);
      const hasChild = cursor.firstChild();
      for (let i = 0, pos = start; ; i++) {
        const next = i < overlay.length ? overlay[i] : null;
        const nextPos = next ? next.from + start : end;
        const rangeFrom = Math.max(from, pos);
        const rangeTo = Math.min(to, nextPos);
        if (rangeFrom < rangeTo && hasChild) {
          while (cursor.from < rangeTo) {
            this.highlightRange(cursor, rangeFrom, rangeTo, inherited, highlighters);
            this.startSpan(Math.min(rangeTo, cursor.to), cls);
            if (cursor.to >= nextPos || !cursor.nextSibling()) break;
          }
        }
        if (!next || nextPos > to) break;
        pos = next.to + start;
        if (pos > from) {
          this.highlightRange(inner.cursor(), Math.max(from, next.from + start), Math.min(to, pos), "", innerHighlighters);
          this.startSpan(Math.min(to, pos), cls);
        }
      }
      if (hasChild) cursor.parent();
    } else if (cursor.childAfter(from)) {
      // childAfter skips the children that end before the range without visiting each.
      if (mounted) inherited = "";
      do {
        if (cursor.to <= from) continue;
        if (cursor.from >= to) break;
        this.highlightRange(cursor, from, to, inherited, highlighters);
        this.startSpan(Math.min(to, cursor.to), cls);
      } while (cursor.nextSibling());
      cursor.parent();
    }
  }
}

// One mark per class string, shared by every editor: equal marks let the
// editor keep the spans of lines an update did not touch.
const marks = new Map<string, Decoration>();
function markFor(cls: string): Decoration {
  let mark = marks.get(cls);
  if (!mark) marks.set(cls, (mark = Decoration.mark({ class: cls })));
  return mark;
}

/**
 * The highlighting of the lines `ranges` touch, as marks cut at each line's
 * end: a line's marks then depend on the tree alone and not on where a build
 * started, so lines built at different times join up as one build would
 * give them (the editor draws a mark line by line anyway).
 */
export function buildHighlighting(state: EditorState, ranges: DocRanges, highlighters: readonly Highlighter[]): DecorationSet {
  const tree = syntaxTree(state);
  if (!tree.length) return Decoration.none;
  const doc = state.doc;
  const builder = new RangeSetBuilder<Decoration>();
  let lineTo = -1;
  for (const { from, to } of ranges) {
    highlightTreeRange(
      tree,
      highlighters,
      (start, end, cls) => {
        const mark = markFor(cls);
        for (;;) {
          if (start > lineTo) lineTo = doc.lineAt(start).to;
          if (end <= lineTo) {
            if (end > start) builder.add(start, end, mark);
            return;
          }
          if (lineTo > start) builder.add(start, lineTo, mark);
          start = lineTo + 1;
        }
      },
      from,
      to,
    );
  }
  return builder.finish();
}

/**
 * How the highlighting follows updates: the blocks whose subtree the new tree
 * replaced are built again, which takes in the lines an edit touched, fenced
 * code parsed anew and the blocks the parser reached.
 */
export const highlightMapping: MappedOptions = {
  alsoRedo: (tr, shown) => syntaxTreeRedo(tr, shown, true),
  followTree: true,
};

class ViewportHighlighter {
  decorations: DecorationSet;
  private covered: DocRanges;
  private tree: Tree;
  private decoratedTo: number;
  /** The marks were kept from an older tree while the parser caught up with the view: built whole once it has. */
  private behind = false;

  constructor(
    view: EditorView,
    private readonly highlighters: readonly Highlighter[],
  ) {
    this.tree = syntaxTree(view.state);
    this.covered = wholeLines(view.state.doc, view.visibleRanges);
    this.decorations = inBands(view.state.doc, buildHighlighting(view.state, this.covered, highlighters));
    this.decoratedTo = view.viewport.to;
  }

  update(u: ViewUpdate) {
    const tree = syntaxTree(u.state);
    const { viewport } = u.view;
    const decoratedTo = u.changes.mapPos(this.decoratedTo, 1);
    if (tree.length < viewport.to && tree.type === this.tree.type && decoratedTo >= viewport.to) {
      // The parser has not reached the end of the view yet: keep what is drawn until it has.
      this.decorations = this.decorations.map(u.changes);
      this.decoratedTo = decoratedTo;
      this.behind = true;
    } else if (this.behind) {
      this.behind = false;
      this.tree = tree;
      this.covered = wholeLines(u.state.doc, u.view.visibleRanges);
      this.decorations = inBands(u.state.doc, buildHighlighting(u.state, this.covered, this.highlighters));
      this.decoratedTo = viewport.to;
    } else if (tree !== this.tree || u.viewportChanged || u.docChanged) {
      // Only the lines the update changed are built again: on a long note a
      // whole build of the view (and the editor's comparison of it) costs a
      // keystroke several times what its own lines do.
      const next = updateMappedDecorations(
        { set: this.decorations, covered: this.covered },
        u,
        u.view.visibleRanges,
        (state, ranges) => buildHighlighting(state, ranges, this.highlighters),
        highlightMapping,
      );
      this.decorations = next.set;
      this.covered = next.covered;
      this.tree = tree;
      this.decoratedTo = viewport.to;
    }
  }
}

/**
 * Highlights the visible text with `highlighters` in the given order, in
 * place of `syntaxHighlighting` (one call for all of them). Styles defined
 * with `HighlightStyle.define` bring their style sheets along.
 */
export function viewportHighlighting(...highlighters: Highlighter[]): Extension {
  const sheets = highlighters.flatMap((h) => (h instanceof HighlightStyle && h.module ? [EditorView.styleModule.of(h.module)] : []));
  const plugin = ViewPlugin.define((view) => new ViewportHighlighter(view, highlighters), { decorations: (p) => p.decorations });
  return [Prec.high(plugin), sheets];
}
