// Which visible blocks a new syntax tree changed, for decorations drawn from
// the tree: compared once per update, however many sets follow the tree.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Text } from "@codemirror/state";
import type { Tree } from "@lezer/common";
import type { DocRanges, MappedUpdate } from "./visible-decorations";

/** A top-level block of a syntax tree: its extent, its kind, and the subtree itself where the tree holds one. */
interface TopBlock {
  from: number;
  to: number;
  name: string;
  tree: Tree | null;
}

/** The top-level blocks of the state's tree that reach into `from`..`to`, in order. */
function topBlocks(state: EditorState, from: number, to: number): readonly TopBlock[] {
  const tree = syntaxTree(state);
  // One update's new tree is the next one's old tree, looked at over the same lines.
  const known = blocksOf.get(tree);
  if (known && known.from === from && known.to === to) return known.blocks;
  const blocks: TopBlock[] = [];
  // A cursor rather than nodes: a node object for every block in view adds up.
  const cursor = tree.cursor();
  if (cursor.childAfter(from)) {
    do {
      if (cursor.from > to) break;
      blocks.push({ from: cursor.from, to: cursor.to, name: cursor.name, tree: cursor.tree });
    } while (cursor.nextSibling());
  }
  blocksOf.set(tree, { from, to, blocks });
  return blocks;
}

const blocksOf = new WeakMap<Tree, { from: number; to: number; blocks: readonly TopBlock[] }>();

/**
 * For decorations drawn from the syntax tree: the visible top-level blocks
 * that a change touched or whose extent or kind the new tree changed (a fence
 * opened above, say, or the parser reaching further), so they are built again
 * whole. A block the change left alone, with the same extent and kind, keeps
 * the same text and so the same block structure. With `sameSubtree`, such a
 * block also counts as changed when it may hold fenced code and the new tree
 * holds another subtree for it: the parser reuses an untouched block's
 * subtree as it is, and gives a fence parsed anew (come near the view, its
 * grammar loaded) a new one, with other inner trees.
 */
export function syntaxTreeRedo(tr: MappedUpdate, shown: DocRanges, sameSubtree = false): DocRanges {
  if (!shown.length || syntaxTree(tr.state) === syntaxTree(tr.startState)) return [];
  const from = shown[0].from;
  const to = shown[shown.length - 1].to;
  // Several decoration sets follow the tree through the same update: the blocks are compared once.
  let known = treeRedoOf.get(tr.startState);
  if (!known || known.state !== tr.state || known.from !== from || known.to !== to) {
    known = { state: tr.state, from, to, ...changedBlocks(tr, from, to) };
    treeRedoOf.set(tr.startState, known);
  }
  return sameSubtree ? known.subtrees : known.blocks;
}

// Keyed by the older state: keyed by the newer one, each entry would hold the
// state before it alive, and so every state of the session with its tree.
const treeRedoOf = new WeakMap<EditorState, { state: EditorState; from: number; to: number; blocks: DocRanges; subtrees: DocRanges }>();

/** Whether a block's text could hold a fenced code block, the only blocks whose inner trees depend on the view. */
function mayHoldFence(doc: Text, block: { from: number; to: number }): boolean {
  const text = doc.sliceString(block.from, block.to);
  return text.includes("```") || text.includes("~~~");
}

/** The blocks to build again, by extent and kind alone and also by subtree (see `syntaxTreeRedo`). */
function changedBlocks(tr: MappedUpdate, from: number, to: number): { blocks: DocRanges; subtrees: DocRanges } {
  const { changes } = tr;
  const changed: { from: number; to: number }[] = [];
  changes.iterChangedRanges((_fa, _ta, fromB, toB) => changed.push({ from: fromB, to: toB }));
  // The old blocks where the change puts them (the lists are shared, so mapped copies).
  const before = topBlocks(tr.startState, changes.invertedDesc.mapPos(from, -1), changes.invertedDesc.mapPos(to, 1)).map((b) => ({
    ...b,
    from: changes.mapPos(b.from, 1),
    to: changes.mapPos(b.to, -1),
  }));
  const after = topBlocks(tr.state, from, to);
  const blocks: { from: number; to: number }[] = [];
  const subtrees: { from: number; to: number }[] = [];
  const gone = (b: TopBlock) => {
    if (b.from <= b.to) blocks.push(b);
  };
  // Both lists run in document order (mapping keeps the order): walked side by side.
  let i = 0;
  for (const b of after) {
    while (i < before.length && before[i].from < b.from) gone(before[i++]);
    let kept = false;
    let sameTree = false;
    while (i < before.length && before[i].from === b.from) {
      const a = before[i++];
      if (!kept && a.to === b.to && a.name === b.name) {
        kept = true;
        sameTree = a.tree !== null && a.tree === b.tree;
      } else {
        gone(a);
      }
    }
    if (!kept || changed.some((c) => c.from <= b.to && c.to >= b.from)) blocks.push(b);
    else if (!sameTree && mayHoldFence(tr.state.doc, b)) subtrees.push(b);
  }
  while (i < before.length) gone(before[i++]);
  // Text the parser has not reached yet holds no blocks; lines there are built again once it has.
  const parsed = syntaxTree(tr.state).length;
  if (parsed < to) blocks.push({ from: Math.min(parsed, to), to });
  return { blocks, subtrees: subtrees.length ? [...blocks, ...subtrees] : blocks };
}
