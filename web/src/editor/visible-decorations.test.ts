import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { forEachLineOnce } from "./visible-decorations";

describe("forEachLineOnce", () => {
  const doc = Text.of(["one", "two", "three", "four", "five"]);
  const walk = (ranges: { from: number; to: number }[]) => {
    const seen: string[] = [];
    forEachLineOnce(doc, ranges, (line, rangeIndex) => seen.push(`${line.number}@${rangeIndex}`));
    return seen;
  };

  it.each<[string, { from: number; to: number }[], string[]]>([
    ["one range, from mid-line to mid-line", [{ from: 5, to: 9 }], ["2@0", "3@0"]],
    ["a line two ranges share goes to the first", [{ from: 0, to: 5 }, { from: 6, to: 15 }], ["1@0", "2@0", "3@1", "4@1"]],
    ["separate ranges skip the lines between", [{ from: 0, to: 2 }, { from: 19, to: 23 }], ["1@0", "5@1"]],
    ["no ranges, no lines", [], []],
  ])("%s", (_name, ranges, lines) => {
    expect(walk(ranges)).toEqual(lines);
  });
});
