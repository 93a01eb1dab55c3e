// Linear-time search helpers for the import rewrites. A backtracking pattern over a file full of
// unclosed openers rescans the rest of the file from every opener; these finders remember where
// the next match lies, so each rewrite reads the text a bounded number of times.

/**
 * A search for `needle` that answers the first index at or after `from` (-1 when none). Queries
 * are expected to move forward; the last answer is reused while it still lies ahead.
 */
export function forwardFinder(text: string, needle: string): (from: number) => number {
  let last = -2;
  let lastFrom = -1;
  return (from) => {
    if (last === -1 && from >= lastFrom) return -1;
    if (last >= from && from >= lastFrom) return last;
    lastFrom = from;
    last = text.indexOf(needle, from);
    return last;
  };
}

/** The text with A–Z lowered and nothing else changed, so every index stays where it was. */
export function asciiLower(text: string): string {
  return text.replace(/[A-Z]+/g, (s) => s.toLowerCase());
}
