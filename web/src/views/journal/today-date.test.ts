import { describe, expect, it } from "vitest";
import { endOfDay, firstParam, greeting, isOverdue, selectDay } from "./today-date";

// 10:30 local on 15 June 2025.
const NOW = new Date(2025, 5, 15, 10, 30);

describe("selectDay", () => {
  it.each([
    ["a well-formed day", "2024-03-05", "2024-03-05", false],
    ["a day past the month's end rolls over", "2024-02-30", "2024-03-01", false],
    ["month 13 rolls into the next year", "2024-13-01", "2025-01-01", false],
    ["the current day named explicitly", "2025-06-15", "2025-06-15", true],
    ["a word", "yesterday", "2025-06-15", true],
    ["a day without zero padding", "2024-3-5", "2025-06-15", true],
    ["no parameter", undefined, "2025-06-15", true],
  ])("%s", (_what, param, key, isToday) => {
    const day = selectDay(param, NOW);
    expect([day.key, day.isToday]).toEqual([key, isToday]);
    expect([day.date.getHours(), day.date.getMinutes()]).toEqual([0, 0]);
  });

  it("writes the long form with the weekday, full month and year", () => {
    const day = selectDay("2024-02-30", NOW);
    expect(day.longForm).toContain("2024");
    expect(day.longForm).toContain(new Date(2024, 2, 1).toLocaleDateString(undefined, { month: "long" }));
    expect(day.longForm).toContain(new Date(2024, 2, 1).toLocaleDateString(undefined, { weekday: "long" }));
    expect(day.shortForm.length).toBeLessThan(day.longForm.length);
  });

  it("takes the first of repeated parameters", () => {
    expect(firstParam(["2024-01-02", "2024-05-06"])).toBe("2024-01-02");
    expect(firstParam("2024-01-02")).toBe("2024-01-02");
    expect(firstParam(undefined)).toBeUndefined();
  });
});

describe("endOfDay", () => {
  it("is the last millisecond of the local day", () => {
    const end = endOfDay(new Date(2024, 1, 29));
    expect([end.getFullYear(), end.getMonth(), end.getDate(), end.getHours(), end.getMinutes(), end.getSeconds(), end.getMilliseconds()]).toEqual([
      2024, 1, 29, 23, 59, 59, 999,
    ]);
  });
});

describe("isOverdue", () => {
  it.each([
    ["due yesterday evening", new Date(2025, 5, 14, 23, 59), false, true],
    ["due at the start of today", new Date(2025, 5, 15, 0, 0), false, false],
    ["due earlier today", new Date(2025, 5, 15, 8, 0), false, false],
    ["due tomorrow", new Date(2025, 5, 16), false, false],
    ["completed, due last week", new Date(2025, 5, 8), true, false],
    ["without a due date", null, false, false],
  ])("%s", (_what, dueDate, completed, overdue) => {
    expect(isOverdue({ dueDate, completed }, NOW)).toBe(overdue);
  });
});

describe("greeting", () => {
  it.each([
    [0, null, "Good morning!"],
    [11, "", "Good morning!"],
    [12, "   ", "Good afternoon!"],
    [16, "  Ana  ", "Good afternoon, Ana!"],
    [17, null, "Good evening!"],
    [23, "Bo", "Good evening, Bo!"],
  ])("at %i with name %j", (hour, name, text) => {
    expect(greeting(hour, name)).toBe(text);
  });

  it("leaves out a stored name too long to be one someone typed", () => {
    expect(greeting(9, "x".repeat(200))).toBe(`Good morning, ${"x".repeat(200)}!`);
    expect(greeting(9, "x".repeat(1_000_000))).toBe("Good morning!");
  });
});
