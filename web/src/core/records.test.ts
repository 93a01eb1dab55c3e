import { describe, expect, it } from "vitest";
import { PRIORITY_LEVELS } from "./records";

describe("priorities", () => {
  it("labels the four priorities and nothing else", () => {
    expect([1, 2, 3, 4].map((p) => PRIORITY_LEVELS[p].label)).toEqual(["Low", "Medium", "High", "Urgent"]);
    expect([PRIORITY_LEVELS[4].color, PRIORITY_LEVELS[1].color]).toEqual(["#f87171", "var(--qm-fg-muted)"]);
    expect(PRIORITY_LEVELS[0]).toBeUndefined();
    expect(PRIORITY_LEVELS[5]).toBeUndefined();
  });
});
