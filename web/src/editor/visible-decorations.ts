// Decorations drawn only over the visible part of the document, so that typing
// in a long note stays cheap: the plugin that rebuilds them and the line and
// syntax-tree walks the builders share.
import { syntaxTree } from "@codemirror/language";
import type { ChangeSet, EditorState, Line, Range, Text } from "@codemirror/state";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type PluginSpec, type ViewUpdate } from "@codemirror/view";
import { syntaxTreeRedo } from "./syntax-tree-redo";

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

/** The lines one change reached: `first`..`last` in the new text, `oldFirst`..`oldLast` in the text before it. */
export interface TouchedLines {
  first: number;
  last: number;
  oldFirst: number;
  oldLast: number;
}

/** How far a change reaches: the line range, in the new text, whose decorations depend on the lines it touched. */
export type ChangeExtent = (tr: MappedUpdate, touched: TouchedLines) => { first: number; last: number };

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

/** A range widened to the whole lines it touches (positions past the text's end count as its end). */
function lineSpan(doc: Text, r: { from: number; to: number }): { from: number; to: number } {
  return { from: doc.lineAt(Math.min(r.from, doc.length)).from, to: doc.lineAt(Math.min(r.to, doc.length)).to };
}

/** The ranges widened to whole lines, merged where they meet. */
export function wholeLines(doc: Text, ranges: DocRanges): { from: number; to: number }[] {
  return joinLines(ranges.map((r) => lineSpan(doc, r)));
}

/** Whole-line ranges in order, with those that overlap or meet (end one line, start the next) joined. */
function joinLines(ranges: { from: number; to: number }[]): { from: number; to: number }[] {
  ranges.sort((p, q) => p.from - q.from);
  const out: { from: number; to: number }[] = [];
  for (const r of ranges) {
    const last = out[out.length - 1];
    if (last && r.from <= last.to + 1) {
      if (r.to > last.to) last.to = r.to;
    } else {
      out.push({ from: r.from, to: r.to });
    }
  }
  return out;
}

// Intersections and differences of whole-line ranges are whole-line ranges again.
function intersect(a: DocRanges, b: DocRanges): { from: number; to: number }[] {
  const out: { from: number; to: number }[] = [];
  for (const x of a) for (const y of b) {
    const from = Math.max(x.from, y.from);
    const to = Math.min(x.to, y.to);
    if (from <= to) out.push({ from, to });
  }
  return out;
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

/** The lines every decoration set of one update works with. */
interface UpdateLines {
  /** The visible part, in whole lines. */
  shown: DocRanges;
  /** Visible lines the sets were not kept for, and kept lines no longer visible. */
  entered: DocRanges;
  left: DocRanges;
  /** For each change, the lines it reached, by number and as a range in the new text. */
  touched: (TouchedLines & { from: number; to: number })[];
}

// Every set of a view follows the same update with the same visible ranges
// and was kept for the same lines: what the sets share is worked out once.
// Keyed by the older state: keyed by the newer one, each entry would hold the
// state before it alive, and so every state of the session.
const updateLinesOf = new WeakMap<EditorState, { state: EditorState; visible: DocRanges; covered: DocRanges; lines: UpdateLines }>();

function sameRanges(a: DocRanges, b: DocRanges): boolean {
  return a === b || (a.length === b.length && a.every((r, i) => r.from === b[i].from && r.to === b[i].to));
}

function updateLines(tr: MappedUpdate, covered: DocRanges, visible: DocRanges): UpdateLines {
  const known = updateLinesOf.get(tr.startState);
  if (known && known.state === tr.state && known.visible === visible && sameRanges(known.covered, covered)) return known.lines;
  const { changes } = tr;
  const doc = tr.state.doc;
  const shown = wholeLines(doc, visible);
  let kept = covered;
  const touched: UpdateLines["touched"] = [];
  if (!changes.empty) {
    kept = wholeLines(doc, covered.map((r) => ({ from: changes.mapPos(r.from, -1), to: changes.mapPos(r.to, 1) })));
    const oldDoc = tr.startState.doc;
    changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      const first = doc.lineAt(fromB);
      const last = toB === fromB ? first : doc.lineAt(toB);
      const oldFirst = oldDoc.lineAt(fromA).number;
      const oldLast = toA === fromA ? oldFirst : oldDoc.lineAt(toA).number;
      touched.push({ first: first.number, last: last.number, oldFirst, oldLast, from: first.from, to: last.to });
    });
  }
  const lines = { shown, entered: subtract(shown, kept), left: subtract(kept, shown), touched };
  updateLinesOf.set(tr.startState, { state: tr.state, visible, covered, lines });
  return lines;
}

// The whole lines of each range `alsoRedo` gives, by the range: the blocks of
// one tree comparison come to every set that follows the tree.
const linesOfRange = new WeakMap<object, { doc: Text; from: number; to: number }>();

function linesOf(doc: Text, r: { from: number; to: number }): { from: number; to: number } {
  const known = linesOfRange.get(r);
  if (known && known.doc === doc) return known;
  const lines = { doc, ...lineSpan(doc, r) };
  linesOfRange.set(r, lines);
  return lines;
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
  const { shown, entered, left, touched } = updateLines(tr, prev.covered, visible);
  const set = tr.changes.empty ? prev.set : prev.set.map(tr.changes);
  const redo: { from: number; to: number }[] = [];
  const linesMoved = doc.lines !== tr.startState.doc.lines;
  for (const t of touched) {
    if (!options.extent && !(options.numbered && linesMoved)) {
      redo.push(t);
      continue;
    }
    let { first, last } = t;
    if (options.extent) ({ first, last } = options.extent(tr, t));
    if (options.numbered && linesMoved) last = doc.lines;
    redo.push({ from: doc.line(first).from, to: doc.line(last).to });
  }
  for (const r of options.alsoRedo?.(tr, shown) ?? []) redo.push(linesOf(doc, r));
  const rebuild = redo.length ? joinLines([...intersect(joinLines(redo), shown), ...entered]) : entered;
  // Only the lines built again and those gone out of view lose their
  // decorations; the rest of the set is kept as it is, not filtered whole.
  if (!rebuild.length && !left.length) return { set, covered: shown };
  let filterFrom = doc.length;
  let filterTo = 0;
  for (const r of [...rebuild, ...left]) {
    filterFrom = Math.min(filterFrom, r.from);
    filterTo = Math.max(filterTo, r.to);
  }
  const inside = (pos: number, ranges: DocRanges) => ranges.some((r) => pos >= r.from && pos <= r.to);
  const keep = (from: number) => inside(from, shown) && !inside(from, rebuild);
  const add = rebuild.length ? collect(build(state, rebuild)) : [];
  // Typing mostly touches lines these decorations leave alone: then the set stays as mapped.
  if (!add.length && !hasDecoration(set, filterFrom, filterTo, (from) => !keep(from))) return { set, covered: shown };
  const next = set.update({ filter: keep, filterFrom, filterTo, add });
  // A scroll rebuilds the lines it brought in as one chunk: the set is cut into bands again.
  const scrolled = (entered.length > 0 || left.length > 0) && doc.lineAt(filterTo).number - doc.lineAt(filterFrom).number >= BAND_LINES;
  return { set: scrolled ? inBands(doc, next) : next, covered: shown };
}

/**
 * Lines per chunk of a kept set, at most. A set is stored in chunks, and an
 * edit costs every chunk it falls in whole (mapped, compared by the editor,
 * rebuilt): one chunk over the whole view would cost the view's every
 * decoration on each keystroke. Ranges added in one go share chunks, so
 * they are added a band of lines at a time.
 */
const BAND_LINES = 8;

/** The ranges, in order, cut into runs that each start a band of `BAND_LINES` lines. */
function bands(doc: Text, ranges: Range<Decoration>[]): Range<Decoration>[][] {
  const out: Range<Decoration>[][] = [];
  for (let i = 0; i < ranges.length; ) {
    const line = doc.lineAt(ranges[i].from);
    const end = doc.line(Math.min(doc.lines, line.number + BAND_LINES - 1)).to;
    const band: Range<Decoration>[] = [];
    while (i < ranges.length && ranges[i].from <= end) band.push(ranges[i++]);
    out.push(band);
  }
  return out;
}

/** A freshly built set, stored in bands of lines (see `BAND_LINES`). */
export function inBands(doc: Text, set: DecorationSet): DecorationSet {
  let out: DecorationSet = Decoration.none;
  for (const band of bands(doc, collect(set))) out = out.update({ add: band });
  return out;
}

/** Whether `set` holds a decoration from `from` to `to` (starting where `where` holds, when given). */
export function hasDecoration(set: DecorationSet, from: number, to: number, where?: (start: number) => boolean): boolean {
  let found = false;
  set.between(from, to, (start) => {
    if (where && !where(start)) return;
    found = true;
    return false;
  });
  return found;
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
        this.decorations = inBands(view.state.doc, build(view.state, this.covered, view));
      }
      update(u: ViewUpdate) {
        if (rebuildOn(u)) {
          this.covered = wholeLines(u.state.doc, u.view.visibleRanges);
          this.decorations = inBands(u.state.doc, build(u.state, this.covered, u.view));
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
