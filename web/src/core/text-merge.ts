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
    if (region.conflict) return { clean: false };
    if (region.ok) for (const line of region.ok) merged.push(line);
  }
  for (const line of o.slice(o.length - tail)) merged.push(line);
  return { clean: true, text: merged.join("\n") };
}

/** How many times each line occurs in `text`. */
function lineCounts(text: string): Map<string, number> {
  const found = new Map<string, number>();
  for (const line of text.split("\n")) found.set(line, (found.get(line) ?? 0) + 1);
  return found;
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
