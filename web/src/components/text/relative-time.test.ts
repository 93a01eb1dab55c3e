import { describe, it, expect } from "vitest";
import { relativeTime } from "./relative-time";

const NOW = new Date(2026, 2, 10, 12, 0, 0).getTime();
const S = 1000;
const M = 60 * S;
const H = 60 * M;
const D = 24 * H;

describe("relativeTime", () => {
  it.each([
    ["59 seconds ago", 59 * S, "Just now"],
    ["a future date", -5 * M, "Just now"],
    ["exactly one minute", M, "1m ago"],
    ["59 minutes 59 seconds", 59 * M + 59 * S, "59m ago"],
    ["61 minutes", 61 * M, "1h ago"],
    ["23 hours 59 minutes", 23 * H + 59 * M, "23h ago"],
    ["exactly one day", D, "1d ago"],
    ["6 days 23 hours", 6 * D + 23 * H, "6d ago"],
  ])("%s gives %s", (_name, age, expected) => {
    expect(relativeTime(new Date(NOW - age), NOW)).toBe(expected);
  });

  it("gives the short local date from exactly 7 days on", () => {
    const date = new Date(NOW - 7 * D);
    expect(relativeTime(date, NOW)).toBe(date.toLocaleDateString());
    expect(relativeTime(date, NOW)).not.toMatch(/ago/);
  });

  it("accepts ISO text as stored by older records", () => {
    expect(relativeTime(new Date(NOW - 3 * H).toISOString(), NOW)).toBe("3h ago");
  });

  it("gives empty text for a value that is no time", () => {
    expect(relativeTime("not a date", NOW)).toBe("");
  });

  it("measures against the current time by default", () => {
    expect(relativeTime(new Date(Date.now() - 2 * H))).toBe("2h ago");
  });
});
