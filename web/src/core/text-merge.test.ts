import { describe, expect, it } from "vitest";
import { holdsLinesOf, mergeLines } from "./text-merge";

const lines = (...l: string[]) => l.join("\n");

describe("mergeLines", () => {
  it.each<[string, string, string, string, string | null]>([
    ["edits on lines apart are both kept", lines("a", "b", "c", "d", "e"), lines("A", "b", "c", "d", "e"), lines("a", "b", "c", "d", "E"), lines("A", "b", "c", "d", "E")],
    ["a line added at either end", lines("a", "b"), lines("top", "a", "b"), lines("a", "b", "bottom"), lines("top", "a", "b", "bottom")],
    ["the same change on both sides counts once", lines("a", "b", "c"), lines("a", "B", "c"), lines("a", "B", "c"), lines("a", "B", "c")],
    ["the same line changed two ways", lines("a", "b", "c"), lines("a", "b ours", "c"), lines("a", "b theirs", "c"), null],
    ["one side deleted a line the other left alone", lines("a", "b", "c", "d", "e"), lines("a", "c", "d", "e"), lines("a", "b", "c", "d", "E"), lines("a", "c", "d", "E")],
    ["one side deleted the line the other changed", lines("a", "b", "c"), lines("a", "c"), lines("a", "b changed", "c"), null],
    ["both sides deleted the same line", lines("a", "b", "c"), lines("a", "c"), lines("a", "c"), lines("a", "c")],
    ["an empty ancestor filled on one side", "", lines("x", "y"), "", lines("x", "y")],
    ["an empty ancestor filled on both sides", "", "ours", "theirs", null],
    ["an empty ancestor filled alike on both sides", "", "same", "same", "same"],
    ["only one side changed", lines("a", "b"), lines("a", "b"), lines("a", "b", "c"), lines("a", "b", "c")],
    ["everything deleted on one side, the rest untouched by the other", lines("a", "b"), "", lines("a", "b"), ""],
    ["lines typed at the end on both sides", lines("a", ""), lines("a", "mine"), lines("a", "yours"), null],
    // One page took in the other's lines and typed beside them.
    ["their change beside one of ours and already in ours", lines("one", "two", "three"), lines("one", "two gamma", "three beta"), lines("one", "two", "three beta"), lines("one", "two gamma", "three beta")],
    ["our change beside one of theirs and already in theirs", lines("one", "two", "three"), lines("one", "two", "three beta"), lines("one", "two gamma", "three beta"), lines("one", "two gamma", "three beta")],
    ["their change beside ours, ours missing a line they added", lines("one", "two", "three"), lines("one", "two gamma", "three beta"), lines("one", "two", "three beta", "four"), null],
    ["neighbouring lines typed on, one on each side, are both kept", lines("one", "two", "three"), lines("one A", "two", "three"), lines("one", "two B", "three"), lines("one A", "two B", "three")],
    ["three neighbouring lines, two on one side, one on the other", lines("one", "two", "three"), lines("one A", "two", "three C"), lines("one", "two B", "three"), lines("one A", "two B", "three C")],
    ["a line typed on beside a line added on the other side", lines("one", "two", "three"), lines("one A", "two", "three"), lines("one", "new", "two", "three"), null],
    ["a line moved on one side and changed beside it on the other", lines("a", "b", "c"), lines("b", "a", "c"), lines("a", "b changed", "c"), null],
  ])("%s", (_name, ancestor, ours, theirs, expected) => {
    const result = mergeLines(ancestor, ours, theirs);
    expect(result).toEqual(expected === null ? { clean: false } : { clean: true, text: expected });
    // Which side is which does not change what can be merged.
    expect(mergeLines(ancestor, theirs, ours).clean).toBe(expected !== null);
  });

  it("merges edits near both ends of a long text, keeping every other line", () => {
    const base = Array.from({ length: 5_000 }, (_, i) => `line ${i}`);
    const ours = [...base];
    ours[3] = "ours near the top";
    const theirs = [...base];
    theirs.splice(4_990, 1);
    theirs.push("theirs at the end");
    const result = mergeLines(base.join("\n"), ours.join("\n"), theirs.join("\n"));
    const expected = [...ours];
    expected.splice(4_990, 1);
    expected.push("theirs at the end");
    expect(result).toEqual({ clean: true, text: expected.join("\n") });
  });
});

describe("holdsLinesOf", () => {
  it.each<[string, string, string, string, boolean]>([
    ["their change merged in already", lines("a", "b", "c"), lines("a mine", "b", "c theirs"), lines("a", "b", "c theirs"), true],
    ["their change next to one of ours, both in the text", lines("one", "two", "three"), lines("one", "two gamma", "three beta"), lines("one", "two", "three beta"), true],
    ["their change missing", lines("a", "b", "c"), lines("a mine", "b", "c"), lines("a", "b", "c theirs"), false],
    ["their change next to ours and missing", lines("a", "b", "c"), lines("a", "b mine", "c"), lines("a", "b", "c theirs"), false],
    ["a line they added twice, held once", lines("a"), lines("a", "x", "y"), lines("a", "x", "y", "x"), false],
    ["a line they only removed, still here", lines("a", "b", "c"), lines("a", "b mine", "c"), lines("a", "c"), true],
  ])("%s", (_name, ancestor, text, theirs, held) => {
    expect(holdsLinesOf(ancestor, text, theirs)).toBe(held);
  });
});

