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
   * Further ranges, in the new document, whose lines are built again after an
   * update, for decorations that depend on more than their own lines' text
   * (the caret line, the syntax tree). `shown` is the visible part, in whole lines.
   */
  alsoRedo?: (tr: MappedUpdate, shown: DocRanges) => DocRanges;
  /** The plugin also follows selection changes (for decorations that depend on the caret). */
  followSelection?: boolean;
  /** The plugin also follows a new syntax tree without an edit (the parser reaching further). */
  followTree?: boolean;
}

/** The update that `updateMappedDecorations` follows. */
export interface MappedUpdate {
  changes: ChangeSet;
  startState: EditorState;
  state: EditorState;
}

/** The top-level blocks of `tree` that reach into `from`..`to`, as from, to and name. */
function topBlocks(state: EditorState, from: number, to: number): { from: number; to: number; name: string }[] {
  const out: { from: number; to: number; name: string }[] = [];
  for (let node = syntaxTree(state).topNode.childAfter(from); node && node.from <= to; node = node.nextSibling) {
    out.push({ from: node.from, to: node.to, name: node.name });
  }
  return out;
}

/**
 * For decorations drawn from the syntax tree: the visible top-level blocks
 * that a change touched or whose extent or kind the new tree changed (a fence
 * opened above, say, or the parser reaching further), so they are built again
 * whole. A block the change left alone, with the same extent and kind, keeps
 * the same text and so the same inner tree.
 */
export function syntaxTreeRedo(tr: MappedUpdate, shown: DocRanges): DocRanges {
  if (!shown.length || syntaxTree(tr.state) === syntaxTree(tr.startState)) return [];
  const from = shown[0].from;
  const to = shown[shown.length - 1].to;
  // Several decoration sets follow the tree through the same update: the blocks are compared once.
  const known = treeRedoOf.get(tr.startState);
  if (known && known.state === tr.state && known.from === from && known.to === to) return known.ranges;
  const ranges = changedBlocks(tr, from, to);
  treeRedoOf.set(tr.startState, { state: tr.state, from, to, ranges });
  return ranges;
}

// Keyed by the older state: keyed by the newer one, each entry would hold the
// state before it alive, and so every state of the session with its tree.
const treeRedoOf = new WeakMap<EditorState, { state: EditorState; from: number; to: number; ranges: DocRanges }>();

function changedBlocks(tr: MappedUpdate, from: number, to: number): DocRanges {
  const changed: { from: number; to: number }[] = [];
  tr.changes.iterChangedRanges((_fa, _ta, fromB, toB) => changed.push({ from: fromB, to: toB }));
  const key = (b: { from: number; to: number; name: string }) => `${b.from}:${b.to}:${b.name}`;
  const startFrom = tr.changes.invertedDesc.mapPos(from, -1);
  const startTo = tr.changes.invertedDesc.mapPos(to, 1);
  const before = topBlocks(tr.startState, startFrom, startTo).map((b) => ({
    from: tr.changes.mapPos(b.from, 1),
    to: tr.changes.mapPos(b.to, -1),
    name: b.name,
  }));
  const after = topBlocks(tr.state, from, to);
  const beforeKeys = new Set(before.map(key));
  const afterKeys = new Set(after.map(key));
  const out: { from: number; to: number }[] = [];
  for (const b of after) {
    if (!beforeKeys.has(key(b)) || changed.some((c) => c.from <= b.to && c.to >= b.from)) out.push(b);
  }
  for (const b of before) if (!afterKeys.has(key(b)) && b.from <= b.to) out.push(b);
  // Text the parser has not reached yet holds no blocks; lines there are built again once it has.
  const parsed = syntaxTree(tr.state).length;
  if (parsed < to) out.push({ from: Math.min(parsed, to), to });
  return out;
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
  tr: MappedUpdate,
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
  for (const r of options.alsoRedo?.(tr, shown) ?? []) {
    redo.push({ from: doc.lineAt(Math.min(r.from, doc.length)).from, to: doc.lineAt(Math.min(r.to, doc.length)).to });
  }
  const rebuild = wholeLines(doc, [...intersect(wholeLines(doc, redo.sort((a, b) => a.from - b.from)), shown), ...subtract(shown, covered)].sort((a, b) => a.from - b.from));
  // Only the lines built again and those gone out of view lose their
  // decorations; the rest of the set is kept as it is, not filtered whole.
  const dropped = [...rebuild, ...subtract(covered, shown)];
  if (!dropped.length) return { set, covered: shown };
  const inside = (pos: number, ranges: DocRanges) => ranges.some((r) => pos >= r.from && pos <= r.to);
  set = set.update({
    filter: (from) => inside(from, shown) && !inside(from, rebuild),
    filterFrom: Math.min(...dropped.map((r) => r.from)),
    filterTo: Math.max(...dropped.map((r) => r.to)),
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
 * The lines of the selection before and after an update, when the update
 * moved the selection onto other lines: for decorations drawn differently on
 * the lines being worked on.
 */
export function selectionLinesRedo(tr: MappedUpdate): DocRanges {
  const doc = tr.state.doc;
  const before = tr.startState.selection.map(tr.changes).ranges;
  const after = tr.state.selection.ranges;
  const lineOf = (pos: number) => doc.lineAt(pos).number;
  const same =
    before.length === after.length &&
    before.every((r, i) => lineOf(r.from) === lineOf(after[i].from) && lineOf(r.to) === lineOf(after[i].to));
  return same ? [] : [...before, ...after].map((r) => ({ from: r.from, to: r.to }));
}

/** How decorations drawn from the syntax tree follow updates. */
export const treeMapping: MappedOptions = { alsoRedo: syntaxTreeRedo, followTree: true };

/**
 * A view plugin whose decorations are built for the visible lines once and
 * then kept up to date by `updateMappedDecorations`, so a keystroke builds
 * only the lines it touched. `rebuildOn` names the updates that need a fresh
 * build of the visible lines; `spec` adds to the plugin (event handlers, say).
 */
export function mappedDecorationPlugin(
  build: (state: EditorState, ranges: DocRanges, view: EditorView) => DecorationSet,
  options: MappedOptions = {},
  rebuildOn: (update: ViewUpdate) => boolean = () => false,
  spec: Omit<PluginSpec<DecorationHolder>, "decorations"> = {},
): ViewPlugin<DecorationHolder> {
  return ViewPlugin.fromClass(
    class implements DecorationHolder {
      decorations: DecorationSet;
      private covered: DocRanges;
      constructor(view: EditorView) {
        this.covered = wholeLines(view.state.doc, view.visibleRanges);
        this.decorations = build(view.state, this.covered, view);
      }
      update(u: ViewUpdate) {
        if (rebuildOn(u)) {
          this.covered = wholeLines(u.state.doc, u.view.visibleRanges);
          this.decorations = build(u.state, this.covered, u.view);
        } else if (u.docChanged || u.viewportChanged || (options.followSelection && u.selectionSet) || (options.followTree && syntaxTreeChanged(u))) {
          const next = updateMappedDecorations({ set: this.decorations, covered: this.covered }, u, u.view.visibleRanges, (s, r) => build(s, r, u.view), options);
          this.decorations = next.set;
          this.covered = next.covered;
        }
      }
    },
    { ...spec, decorations: (v) => v.decorations },
  );
}
