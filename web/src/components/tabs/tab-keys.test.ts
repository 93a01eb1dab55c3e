import { describe, expect, it } from "vitest";
import { tabAfterKey } from "./tab-keys";

describe("tabAfterKey", () => {
  const tabs = ["inbox", "today", "upcoming", "completed"];
  it.each([
    ["Right to the next", "inbox", "ArrowRight", "today"],
    ["Right past the end comes round", "completed", "ArrowRight", "inbox"],
    ["Left to the one before", "upcoming", "ArrowLeft", "today"],
    ["Left before the first comes round", "inbox", "ArrowLeft", "completed"],
    ["Home", "upcoming", "Home", "inbox"],
    ["End", "today", "End", "completed"],
    ["Down is not the row's", "today", "ArrowDown", null],
    ["a letter is not the row's", "today", "u", null],
  ])("%s", (_name, current, key, expected) => {
    expect(tabAfterKey(tabs, current, key)).toBe(expected);
  });

  it("a current tab no longer shown moves from the start", () => {
    expect(tabAfterKey(["all", "note"], "custom", "ArrowRight")).toBe("all");
    expect(tabAfterKey([], "all", "ArrowRight")).toBeNull();
  });
});
