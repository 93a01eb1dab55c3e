// Decorations drawn only over the visible part of the document, so that typing
// in a long note stays cheap: the plugin that rebuilds them and the line and
// syntax-tree walks the builders share.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Line, Text } from "@codemirror/state";
import { ViewPlugin, type DecorationSet, type EditorView, type PluginSpec, type ViewUpdate } from "@codemirror/view";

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
