// Counts written out with their noun, singular for exactly one.

/** "1 note", "0 notes", "3 tasks": the number, a blank and `noun`, with "s" unless the number is 1. */
export function countLabel(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}
