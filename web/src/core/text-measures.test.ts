import { describe, expect, it } from "vitest";
import { countWords } from "./text-measures";

describe("countWords", () => {
  it.each<[string | null | undefined, number]>([
    ["", 0],
    [" \n\t ", 0],
    ["one", 1],
    ["  leading and trailing  ", 3],
    ["a\u00a0b\u2028c\u3000d\ufeffe", 5],
    ["  two  words ", 2],
    ["a\u00a0b\u3000c\u2028d", 4],
    ["tab\tand\nnew line", 4],
    [null, 0],
    [undefined, 0],
  ])("countWords(%j) is %i", (text, n) => {
    expect(countWords(text)).toBe(n);
  });
});
