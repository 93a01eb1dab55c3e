import { describe, expect, it } from "vitest";
import { blockGeometry, drawsOnDay, COMPACT_HOUR_HEIGHT, daySegment, DAY_MIN_BLOCK_HEIGHT, HOUR_HEIGHT, hourAtOffset, WEEK_MIN_BLOCK_HEIGHT } from "./block-geometry";

const at = (d: number, h: number, m = 0) => new Date(2026, 1, d, h, m);

describe("per-day segments", () => {
  it.each([
    ["same day", at(14, 10), at(14, 11, 30), "2026-02-14", [600, 690]],
    ["first day of a night", at(14, 22), at(15, 2), "2026-02-14", [1320, 1440]],
    ["second day of a night", at(14, 22), at(15, 2), "2026-02-15", [0, 120]],
    ["middle day of a span", at(13, 22), at(15, 2), "2026-02-14", [0, 1440]],
    ["ends at midnight", at(14, 22), at(15, 0), "2026-02-15", [0, 0]],
    ["ends before it starts", at(14, 10), at(14, 9), "2026-02-14", [600, 600]],
  ])("%s", (_name, start, end, day, [s, e]) => {
    expect(daySegment(start, end, day)).toEqual({ startMinute: s, endMinute: e });
  });

  it("refuses a day key that is no day", () => {
    expect(() => daySegment(at(14, 1), at(14, 2), "14 Feb")).toThrow(/Invalid day key "14 Feb"/);
  });
});

describe("block geometry", () => {
  it.each([
    ["10:00-10:05 in the week", at(14, 10), at(14, 10, 5), HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT, { top: 560, height: 20, rawHeight: 14 }],
    ["10:00-10:05 in the day", at(14, 10), at(14, 10, 5), HOUR_HEIGHT, DAY_MIN_BLOCK_HEIGHT, { top: 560, height: 22, rawHeight: 14 }],
    ["9:00-10:30", at(14, 9), at(14, 10, 30), HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT, { top: 504, height: 84, rawHeight: 84 }],
    ["23:00-01:00, first day", at(14, 23), at(15, 1), HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT, { top: 1288, height: 56, rawHeight: 56 }],
  ])("%s", (_name, start, end, hourHeight, min, expected) => {
    expect(blockGeometry(start, end, "2026-02-14", hourHeight, min)).toEqual(expected);
  });

  it("draws the part after midnight on the next day from 00:00", () => {
    expect(blockGeometry(at(14, 23, 30), at(15, 0, 30), "2026-02-15", COMPACT_HOUR_HEIGHT, 24)).toEqual({ top: 0, height: 26, rawHeight: 26 });
  });

  it.each([
    ["ends at midnight, next day", at(14, 22), at(15, 0), "2026-02-15", false],
    ["ends at midnight, first day", at(14, 22), at(15, 0), "2026-02-14", true],
    ["runs into the next day", at(14, 22), at(15, 0, 1), "2026-02-15", true],
    ["no length at all, its own day", at(14, 9), at(14, 9), "2026-02-14", true],
  ])("%s: drawn %s", (_name, start, end, day, drawn) => {
    expect(drawsOnDay(start, end, day)).toBe(drawn);
  });

  it.each([
    [300, 5],
    [0, 0],
    [1343, 23],
    [1344, null],
    [-1, null],
  ])("a click %i px down is hour %s", (y, hour) => {
    expect(hourAtOffset(y)).toBe(hour);
  });
});
