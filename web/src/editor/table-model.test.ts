import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import {
  columnAlignments,
  isHeaderRow,
  isSeparatorLine,
  isTableLine,
  parseCells,
  restPosition,
  tableBounds,
} from "./table-model";

const doc = (...lines: string[]) => Text.of(lines);

describe("table lines", () => {
  it.each([
    ["| a | b |", true, false],
    ["  |a", true, false],
    ["a | b", false, false],
    ["| --- | :---: |", true, true],
    ["|---|", true, true],
    ["  | :-- | --: |  ", true, true],
    ["| --- | |", true, false],
    ["| --- | x |", true, false],
    ["| --- ", true, false],
  ])("%j: table line %s, separator %s", (text, table, separator) => {
    expect(isTableLine(text)).toBe(table);
    expect(isSeparatorLine(text)).toBe(separator);
  });

  it("splits cells between pipes, ignoring text outside them and backslashes", () => {
    const text = "x| a |b\\|c|  |y";
    expect(parseCells(text).map((c) => text.slice(c.from, c.to))).toEqual([" a ", "b\\", "c", "  "]);
  });

  it("rests in a blank cell one past its start, else at the end of its text", () => {
    const text = "| ab  |   |";
    const [full, blank] = parseCells(text);
    expect(restPosition(text, full)).toBe(4);
    expect(restPosition(text, blank)).toBe(8);
  });

  it("finds a table's bounds, header and alignments", () => {
    const d = doc("intro", "| a | b | c | d |", "| :-- | :-: | --: | --- |", "| 1 | 2 | 3 | 4 |", "", "| z |");
    expect(tableBounds(d, 3)).toEqual({ first: 2, last: 4 });
    expect(tableBounds(d, 6)).toEqual({ first: 6, last: 6 });
    expect([2, 3, 4, 6].map((n) => isHeaderRow(d, n))).toEqual([true, false, false, false]);
    expect(columnAlignments(d, tableBounds(d, 4))).toEqual(["left", "center", "right", "none"]);
    expect(columnAlignments(d, tableBounds(d, 6))).toEqual([]);
  });
});
