// Syntax highlighting of the visible part of the document that costs the
// same at the end of a long note as at its start. The stock tree highlighter
// reaches the viewport by stepping through every top-level block before it,
// and it does so after each keystroke (every edit brings a new tree): on a
// 512 KB note that walk alone took about 3 ms a keystroke. This one enters
// each node at the first child that reaches the range, which a balanced tree
// answers in logarithmic time, and gives the same spans as the stock one.
import { NodeProp, type SyntaxNode, type Tree, type TreeCursor } from "@lezer/common";
import { HighlightStyle, syntaxTree } from "@codemirror/language";
import { Prec, RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { getStyleTags, type Highlighter } from "@lezer/highlight";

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

class ViewportHighlighter {
  decorations: DecorationSet;
  private tree: Tree;
  private decoratedTo: number;
  private readonly marks = new Map<string, Decoration>();

  constructor(
    view: EditorView,
    private readonly highlighters: readonly Highlighter[],
  ) {
    this.tree = syntaxTree(view.state);
    this.decorations = this.build(view);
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
    } else if (tree !== this.tree || u.viewportChanged) {
      this.tree = tree;
      this.decorations = this.build(u.view);
      this.decoratedTo = viewport.to;
    }
  }

  private build(view: EditorView): DecorationSet {
    if (!this.tree.length) return Decoration.none;
    const builder = new RangeSetBuilder<Decoration>();
    for (const { from, to } of view.visibleRanges) {
      highlightTreeRange(this.tree, this.highlighters, (start, end, cls) => builder.add(start, end, this.mark(cls)), from, to);
    }
    return builder.finish();
  }

  private mark(cls: string): Decoration {
    let mark = this.marks.get(cls);
    if (!mark) this.marks.set(cls, (mark = Decoration.mark({ class: cls })));
    return mark;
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
