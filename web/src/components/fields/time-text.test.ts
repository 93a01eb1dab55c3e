import { describe, expect, it } from "vitest";
import { formatTimeText, parseTimeText, TIME_SLOTS } from "./time-text";

describe("parseTimeText", () => {
  it.each([
    ["2:30 pm", { hour: 14, minute: 30 }],
    ["  2:30PM ", { hour: 14, minute: 30 }],
    ["12:15 PM", { hour: 12, minute: 15 }],
    ["12:15 AM", { hour: 0, minute: 15 }],
    ["11:59 p", { hour: 23, minute: 59 }],
    ["12a", { hour: 0, minute: 0 }],
    ["12 p", { hour: 12, minute: 0 }],
    ["7", { hour: 7, minute: 0 }],
    ["0", { hour: 0, minute: 0 }],
    ["23", { hour: 23, minute: 0 }],
    ["9:05", { hour: 9, minute: 5 }],
    ["00:00", { hour: 0, minute: 0 }],
    ["930", { hour: 9, minute: 30 }],
    ["830", { hour: 8, minute: 30 }],
    ["1745", { hour: 17, minute: 45 }],
    ["0000", { hour: 0, minute: 0 }],
  ])("reads %j", (text, expected) => {
    expect(parseTimeText(text)).toEqual(expected);
  });

  it.each(["13:00 PM", "0:30 AM", "0 PM", "24", "99", "24:00", "9:60", "960", "2400", "12345", "9:5", "", "noon", "9.30", "9:30 XM"])(
    "rejects %j",
    (text) => {
      expect(parseTimeText(text)).toBeNull();
    },
  );
});

describe("formatTimeText", () => {
  it.each([
    [0, 0, "24h", "00:00"],
    [9, 5, "24h", "09:05"],
    [23, 30, "24h", "23:30"],
    [0, 0, "12h", "12:00 AM"],
    [9, 5, "12h", "9:05 AM"],
    [12, 30, undefined, "12:30 PM"],
    [13, 0, "anything", "1:00 PM"],
  ])("%i:%i in %s is %s", (h, m, format, text) => {
    expect(formatTimeText(h, m, format)).toBe(text);
  });
});

it("offers the 48 half hours in order", () => {
  expect(TIME_SLOTS).toHaveLength(48);
  expect(TIME_SLOTS[0]).toEqual({ hour: 0, minute: 0 });
  expect(TIME_SLOTS[29]).toEqual({ hour: 14, minute: 30 });
  expect(TIME_SLOTS[47]).toEqual({ hour: 23, minute: 30 });
});
