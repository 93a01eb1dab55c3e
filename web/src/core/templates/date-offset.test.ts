import { describe, expect, it } from "vitest";
import { applyDateOffset } from "./date-offset";

describe("applyDateOffset", () => {
  const at = (y: number, m: number, d: number, h = 9, min = 30) => new Date(y, m - 1, d, h, min);
  it.each([
    ["1m", at(2025, 1, 31), at(2025, 3, 3)],
    ["+1m", at(2024, 1, 31), at(2024, 3, 2)],
    ["-2w", at(2025, 3, 20, 15, 45), at(2025, 3, 6, 15, 45)],
    ["3w", at(2025, 12, 20), at(2026, 1, 10)],
    ["-14d", at(2025, 3, 10), at(2025, 2, 24)],
    ["+1d", at(2025, 3, 8, 2, 30), at(2025, 3, 9, 2, 30)],
    ["-1d", at(2025, 11, 3, 1, 15), at(2025, 11, 2, 1, 15)],
    ["0d", at(2025, 5, 5), at(2025, 5, 5)],
    ["-12m", at(2025, 6, 15), at(2024, 6, 15)],
    // Anything but sign, digits and one unit letter gives the date itself.
    ["14", at(2025, 5, 5), at(2025, 5, 5)],
    ["1D", at(2025, 5, 5), at(2025, 5, 5)],
    [" 1d", at(2025, 5, 5), at(2025, 5, 5)],
    ["1d ", at(2025, 5, 5), at(2025, 5, 5)],
    ["--1d", at(2025, 5, 5), at(2025, 5, 5)],
    ["1y", at(2025, 5, 5), at(2025, 5, 5)],
    ["", at(2025, 5, 5), at(2025, 5, 5)],
  ])("%j from %s", (offset, base, expected) => {
    const before = base.getTime();
    const result = applyDateOffset(base, offset);
    expect(result.getTime()).toBe(expected.getTime());
    expect(result).not.toBe(base);
    expect(base.getTime()).toBe(before);
  });
});
