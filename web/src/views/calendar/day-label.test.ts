import { describe, expect, it } from "vitest";
import { dayCellLabel } from "./day-label";

describe("dayCellLabel", () => {
  const friday = new Date(2026, 11, 18);
  it.each([
    ["a busy day", { events: 2, notes: 21, tasks: 1 }, "en-GB", "Friday 18 December, 2 events, 21 notes, 1 task"],
    ["one of each, singular", { events: 1, notes: 1, tasks: 1 }, "en-GB", "Friday 18 December, 1 event, 1 note, 1 task"],
    ["an empty day: the date alone", { events: 0, notes: 0, tasks: 0 }, "en-GB", "Friday 18 December"],
    ["only tasks", { events: 0, notes: 0, tasks: 3 }, "en-GB", "Friday 18 December, 3 tasks"],
    ["the date in the page's language", { events: 1, notes: 0, tasks: 0 }, "en-US", "Friday, December 18, 1 event"],
  ])("%s", (_name, contents, locale, expected) => {
    expect(dayCellLabel(friday, contents, locale)).toBe(expected);
  });

  it("names the local day, also just after midnight", () => {
    expect(dayCellLabel(new Date(2026, 0, 1, 0, 5), { events: 0, notes: 0, tasks: 0 }, "en-GB")).toBe("Thursday 1 January");
  });
});
