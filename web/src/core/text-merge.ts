// Three-way line merge of two versions of a note's text made from one ancestor.
import { diff3Merge } from "node-diff3";

/** The result of `mergeLines`: the merged text, or a conflict where both sides changed the same lines. */
export type LineMerge = { clean: true; text: string } | { clean: false };

/**
 * Merges `ours` and `theirs`, both edited from `ancestor`, line by line. Changes to different
 * lines are both kept; the same change made on both sides counts once; different changes to the
 * same lines (or to touching lines, which the merge cannot order) are a conflict.
 */
export function mergeLines(ancestor: string, ours: string, theirs: string): LineMerge {
  if (ours === theirs || theirs === ancestor) return { clean: true, text: ours };
  if (ours === ancestor) return { clean: true, text: theirs };
  const o = ancestor.split("\n");
  const a = ours.split("\n");
  const b = theirs.split("\n");
  // A long note edited in a few places: the lines all three share at either end are set aside,
  // so the line diff runs over the changed middle alone.
  const shortest = Math.min(o.length, a.length, b.length);
  let head = 0;
  while (head < shortest && o[head] === a[head] && o[head] === b[head]) head++;
  let tail = 0;
  while (tail < shortest - head && o[o.length - 1 - tail] === a[a.length - 1 - tail] && o[o.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const middle = (lines: string[]) => lines.slice(head, lines.length - tail);
  const merged: string[] = o.slice(0, head);
  for (const region of diff3Merge(middle(a), middle(o), middle(b), { excludeFalseConflicts: true })) {
    if (region.conflict) {
      // Touching changes where one side already made the other's too (a page that took in
      // another's lines and typed beside them): that side's lines are the merge.
      const { a: mine, o: before, b: other } = region.conflict;
      const held = lineByLine(mine, before, other) ?? (holdsChange(mine, before, other) ? mine : holdsChange(other, before, mine) ? other : null);
      if (!held) return { clean: false };
      for (const line of held) merged.push(line);
    }
    if (region.ok) for (const line of region.ok) merged.push(line);
  }
  for (const line of o.slice(o.length - tail)) merged.push(line);
  return { clean: true, text: merged.join("\n") };
}

/**
 * Touching changes that only rewrite lines in place (two pages typing on neighbouring lines): with
 * the same number of lines on all three sides, each line is merged alone; null when one line was
 * changed differently on both sides, or lines were added or removed.
 */
function lineByLine(mine: readonly string[], before: readonly string[], other: readonly string[]): string[] | null {
  if (mine.length !== before.length || other.length !== before.length) return null;
  const merged: string[] = [];
  for (let i = 0; i < before.length; i++) {
    if (mine[i] === other[i] || other[i] === before[i]) merged.push(mine[i]);
    else if (mine[i] === before[i]) merged.push(other[i]);
    else return null;
  }
  return merged;
}

/** How many times each line occurs in `lines`. */
function countLines(lines: readonly string[]): Map<string, number> {
  const found = new Map<string, number>();
  for (const line of lines) found.set(line, (found.get(line) ?? 0) + 1);
  return found;
}

/** How many times each line occurs in `text`. */
const lineCounts = (text: string) => countLines(text.split("\n"));

/**
 * True when `side` made the change `other` made to `before`: it has each line `other` added as
 * often, and each line `other` removed no more often. A change that adds no line (only removes
 * or moves lines) is never taken as made: a side holding it could still have changed those lines.
 */
function holdsChange(side: readonly string[], before: readonly string[], other: readonly string[]): boolean {
  const was = countLines(before);
  const has = countLines(side);
  const wants = countLines(other);
  let added = false;
  for (const [line, n] of wants) {
    if (n > (was.get(line) ?? 0)) {
      added = true;
      if ((has.get(line) ?? 0) < n) return false;
    }
  }
  if (!added) return false;
  for (const [line, n] of was) {
    if ((wants.get(line) ?? 0) < n && (has.get(line) ?? 0) > (wants.get(line) ?? 0)) return false;
  }
  return true;
}

/**
 * True when `text` holds what `theirs` wrote over `ancestor`: merging `theirs` into it changes
 * nothing, or, where touching changes keep the merge from running, every line `theirs` added is
 * among `text`'s lines. Lines `theirs` only removed do not count: keeping them loses no words.
 */
export function holdsLinesOf(ancestor: string, text: string, theirs: string): boolean {
  const merged = mergeLines(ancestor, text, theirs);
  if (merged.clean) return merged.text === text;
  const before = lineCounts(ancestor);
  const held = lineCounts(text);
  for (const [line, n] of lineCounts(theirs)) {
    const added = n - (before.get(line) ?? 0);
    if (added > 0 && (held.get(line) ?? 0) < added) return false;
  }
  return true;
}
