// Decorations drawn only over the visible part of the document, so that typing
// in a long note stays cheap: the plugin that rebuilds them and the line and
// syntax-tree walks the builders share.
import { syntaxTree } from "@codemirror/language";
import type { ChangeSet, EditorState, Line, Range, Text } from "@codemirror/state";
import { ViewPlugin, type Decoration, type DecorationSet, type EditorView, type PluginSpec, type ViewUpdate } from "@codemirror/view";

/** Document ranges in order, as `EditorView.visibleRanges` gives them. */
export type DocRanges = readonly { from: number; to: number }[];

/** A syntax node as the tree walk hands it over. */
export type WalkedNode = Parameters<Parameters<ReturnType<typeof syntaxTree>["iterate"]>[0]["enter"]>[0];

/** The plugin instance `decorationPlugin` makes: it holds the latest decorations. */
export interface DecorationHolder {
  decorations: DecorationSet;
}

/**
 * A view plugin whose decorations come from `build`, run when the view
 * starts and again after each update for which `rebuildOn` holds.
 * `spec` adds to the plugin (event handlers, say).
 */
export function decorationPlugin(
  build: (view: EditorView) => DecorationSet,
  rebuildOn: (update: ViewUpdate) => boolean,
  spec: Omit<PluginSpec<DecorationHolder>, "decorations"> = {},
): ViewPlugin<DecorationHolder> {
  return ViewPlugin.fromClass(
    class implements DecorationHolder {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = build(view);
      }
      update(u: ViewUpdate) {
        if (rebuildOn(u)) this.decorations = build(u.view);
      }
    },
    { ...spec, decorations: (v) => v.decorations },
  );
}

/** True when the update brought a new syntax tree (the parser caught up, say). */
export function syntaxTreeChanged(u: ViewUpdate): boolean {
  return syntaxTree(u.state) !== syntaxTree(u.startState);
}

/**
 * Calls `fn` for each line that `ranges` touch, in order, each line once even
 * where two ranges share it, with the index of the range it was reached from.
 */
export function forEachLineOnce(doc: Text, ranges: DocRanges, fn: (line: Line, rangeIndex: number) => void): void {
  let lastLine = 0;
  ranges.forEach(({ from, to }, rangeIndex) => {
    for (let n = Math.max(doc.lineAt(from).number, lastLine + 1); n <= doc.lineAt(to).number; n++) {
      lastLine = n;
      fn(doc.line(n), rangeIndex);
    }
  });
}

/**
 * Walks the syntax tree over each of `ranges` in turn, calling `enter` with
 * each node and the range being walked; `enter` returns false to skip a
 * node's children.
 */
export function walkSyntaxIn(
  state: EditorState,
  ranges: DocRanges,
  enter: (node: WalkedNode, range: DocRanges[number]) => boolean | void,
): void {
  const tree = syntaxTree(state);
  for (const range of ranges) tree.iterate({ from: range.from, to: range.to, enter: (node) => enter(node, range) });
}

/** What `mappedDecorationPlugin` keeps: the decorations and the whole lines they were built for. */
export interface MappedDecorations {
  set: DecorationSet;
  covered: DocRanges;
}

/** How far a change reaches: the line range whose decorations depend on the lines it touched. */
export type ChangeExtent = (state: EditorState, first: number, last: number) => { first: number; last: number };

/** Options of the mapped decorations. */
export interface MappedOptions {
  /** Widens the touched lines to all lines whose decorations may change with them. */
  extent?: ChangeExtent;
  /** The decorations hold line numbers: a change that adds or removes lines redoes all lines after it. */
  numbered?: boolean;
  /**
   * Positions, in the new document, of further lines to build again after an
   * update, for decorations that depend on more than the text (the caret line).
   * With it the plugin also follows selection changes.
   */
  alsoRedo?: (tr: { startState: EditorState; state: EditorState; changes: ChangeSet }) => readonly number[];
}

/** The ranges widened to whole lines, merged where they meet. */
export function wholeLines(doc: Text, ranges: DocRanges): { from: number; to: number }[] {
  const out: { from: number; to: number }[] = [];
  for (const r of ranges) {
    const from = doc.lineAt(Math.min(r.from, doc.length)).from;
    const to = doc.lineAt(Math.min(r.to, doc.length)).to;
    const last = out[out.length - 1];
    if (last && from <= last.to + 1) last.to = Math.max(last.to, to);
    else out.push({ from, to });
  }
  return out;
}

function intersect(a: DocRanges, b: DocRanges): { from: number; to: number }[] {
  const out: { from: number; to: number }[] = [];
  for (const x of a) for (const y of b) {
    const from = Math.max(x.from, y.from);
    const to = Math.min(x.to, y.to);
    if (from <= to) out.push({ from, to });
  }
  return out.sort((p, q) => p.from - q.from);
}

function subtract(a: DocRanges, b: DocRanges): { from: number; to: number }[] {
  const out: { from: number; to: number }[] = [];
  for (const x of a) {
    let from = x.from;
    for (const y of b) {
      if (y.to < from || y.from > x.to) continue;
      if (y.from > from) out.push({ from, to: y.from - 1 });
      from = Math.max(from, y.to + 1);
    }
    if (from <= x.to) out.push({ from, to: x.to });
  }
  return out;
}

/**
 * The decorations after a change and a new set of visible ranges: the old
 * ones are mapped through the change, and only the lines the change reached
 * and the lines newly in view are built again; lines out of view are dropped.
 * Gives the set `build` would give for `visible` from scratch, as long as
 * `build` decorates each line from that line and the lines `extent` adds.
 */
export function updateMappedDecorations(
  prev: MappedDecorations,
  tr: { changes: ChangeSet; startState: EditorState; state: EditorState },
  visible: DocRanges,
  build: (state: EditorState, ranges: DocRanges) => DecorationSet,
  options: MappedOptions = {},
): MappedDecorations {
  const state = tr.state;
  const doc = state.doc;
  const shown = wholeLines(doc, visible);
  let set = prev.set;
  let covered = prev.covered;
  const redo: { from: number; to: number }[] = [];
  if (!tr.changes.empty) {
    set = set.map(tr.changes);
    covered = wholeLines(doc, covered.map((r) => ({ from: tr.changes.mapPos(r.from, -1), to: tr.changes.mapPos(r.to, 1) })));
    const linesMoved = doc.lines !== tr.startState.doc.lines;
    tr.changes.iterChangedRanges((_fa, _ta, fromB, toB) => {
      let first = doc.lineAt(fromB).number;
      let last = doc.lineAt(toB).number;
      if (options.extent) ({ first, last } = options.extent(state, first, last));
      if (options.numbered && linesMoved) last = doc.lines;
      redo.push({ from: doc.line(first).from, to: doc.line(last).to });
    });
  }
  for (const pos of options.alsoRedo?.(tr) ?? []) {
    const line = doc.lineAt(Math.min(pos, doc.length));
    redo.push({ from: line.from, to: line.to });
  }
  const rebuild = wholeLines(doc, [...intersect(wholeLines(doc, redo.sort((a, b) => a.from - b.from)), shown), ...subtract(shown, covered)].sort((a, b) => a.from - b.from));
  const inside = (pos: number, ranges: DocRanges) => ranges.some((r) => pos >= r.from && pos <= r.to);
  set = set.update({
    filter: (from) => inside(from, shown) && !inside(from, rebuild),
    add: rebuild.length ? collect(build(state, rebuild)) : [],
  });
  return { set, covered: shown };
}

function collect(set: DecorationSet): Range<Decoration>[] {
  const out: Range<Decoration>[] = [];
  for (let it = set.iter(); it.value; it.next()) out.push(it.value.range(it.from, it.to));
  return out;
}

/**
 * A view plugin whose decorations are built for the visible lines once and
 * then kept up to date by `updateMappedDecorations`, so a keystroke builds
 * only the lines it touched. `rebuildOn` names the updates that need a fresh
 * build of the visible lines (a new syntax tree, say).
 */
export function mappedDecorationPlugin(
  build: (state: EditorState, ranges: DocRanges) => DecorationSet,
  options: MappedOptions = {},
  rebuildOn: (update: ViewUpdate) => boolean = () => false,
): ViewPlugin<DecorationHolder> {
  return ViewPlugin.fromClass(
    class implements DecorationHolder {
      decorations: DecorationSet;
      private covered: DocRanges;
      constructor(view: EditorView) {
        this.covered = wholeLines(view.state.doc, view.visibleRanges);
        this.decorations = build(view.state, this.covered);
      }
      update(u: ViewUpdate) {
        if (rebuildOn(u)) {
          this.covered = wholeLines(u.state.doc, u.view.visibleRanges);
          this.decorations = build(u.state, this.covered);
        } else if (u.docChanged || u.viewportChanged || (options.alsoRedo && u.selectionSet)) {
          const next = updateMappedDecorations({ set: this.decorations, covered: this.covered }, u, u.view.visibleRanges, build, options);
          this.decorations = next.set;
          this.covered = next.covered;
        }
      }
    },
    { decorations: (v) => v.decorations },
  );
}
