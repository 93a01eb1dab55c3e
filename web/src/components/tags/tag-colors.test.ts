import { describe, it, expect } from "vitest";
import { DEFAULT_TAG_COLOR, TAG_PALETTE, nextTagColor, tagChipColors } from "./tag-colors";

describe("nextTagColor", () => {
  it.each([
    [0, undefined, "#228be6"],
    [4, undefined, "#be4bdb"],
    [9, undefined, "#20c997"],
    [10, undefined, "#228be6"],
    [23, undefined, "#fa5252"],
    [5, 5, "#228be6"],
    [7, 5, "#fab005"],
  ])("with %i existing tags (palette %s) gives %s", (count, size, expected) => {
    expect(nextTagColor(count, size)).toBe(expected);
  });

  it("walks the ten palette colours in order", () => {
    expect(Array.from({ length: 10 }, (_, i) => nextTagColor(i))).toEqual([...TAG_PALETTE]);
    expect(TAG_PALETTE).toHaveLength(10);
  });
});

describe("tagChipColors", () => {
  it.each([
    ["#228be6", "#228be6", "#228be620"],
    [null, DEFAULT_TAG_COLOR, "#868e9620"],
    ["", DEFAULT_TAG_COLOR, "#868e9620"],
    ["#abc", "#abc", "#aabbcc20"],
    ["#11223344", "#11223344", "#11223320"],
    ["rebeccapurple", "rebeccapurple", "color-mix(in srgb, rebeccapurple 12.5%, transparent)"],
  ])("%s draws its dot %s on %s", (input, color, background) => {
    const text = `color-mix(in srgb, ${color} var(--qm-chip-tag-share), var(--qm-chip-ink))`;
    expect(tagChipColors(input)).toEqual({ color, text, background });
  });
});
