import { describe, it, expect } from "vitest";
import { DEFAULT_TAG_COLOR, TAG_PALETTE, nextTagColor, tagChipColors } from "./tag-colors";
import { contrastRatio, over, parseColor } from "../../theme/contrast";
import { getThemeById } from "../../theme/themes";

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
  const paper = getThemeById("paper")!;
  it.each([
    ["#228be6", "#228be6", "#228be620"],
    [null, DEFAULT_TAG_COLOR, "#868e9620"],
    ["", DEFAULT_TAG_COLOR, "#868e9620"],
    ["#abc", "#abc", "#aabbcc20"],
    ["#11223344", "#11223344", "#11223320"],
  ])("%s draws its dot %s on %s, its words a shade of it that reads there", (input, color, background) => {
    const chip = tagChipColors(input, paper);
    expect([chip.color, chip.background]).toEqual([color, background]);
    const ground = over({ ...parseColor(background.slice(0, 7)), a: 0x20 / 255 }, parseColor("#fafaf8"));
    const faint = over({ ...parseColor(background.slice(0, 7)), a: 0x10 / 255 }, parseColor("#fafaf8"));
    expect(Math.min(contrastRatio(parseColor(chip.text), ground), contrastRatio(parseColor(chip.text), faint))).toBeGreaterThanOrEqual(4.5);
  });

  it("a colour it cannot read (a CSS colour name) is drawn as it is, on a mixed background", () => {
    expect(tagChipColors("rebeccapurple", paper)).toEqual({
      color: "rebeccapurple",
      text: "rebeccapurple",
      background: "color-mix(in srgb, rebeccapurple 12.5%, transparent)",
      faint: "color-mix(in srgb, rebeccapurple 6.3%, transparent)",
    });
  });
});
