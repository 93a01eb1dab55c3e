import { describe, expect, it } from "vitest";
import { dayTitleParts } from "./day-title";

describe("the day title's parts", () => {
  // Wednesday 15 July 2026.
  it.each([
    ["en-US", "Wednesday, ", "July 15, 2026", true],
    ["de-DE", "Mittwoch, ", "15. Juli 2026", true],
    ["ja-JP", "水曜日", "2026年7月15日", false],
  ])("%s: weekday %j, date %j", (locale, weekday, date, weekdayFirst) => {
    const parts = dayTitleParts(new Date(2026, 6, 15, 12), locale);
    expect(parts).toEqual({ weekday, date, weekdayFirst });
    const whole = new Date(2026, 6, 15, 12).toLocaleDateString(locale, { weekday: "long", month: "long", day: "numeric", year: "numeric" });
    expect(weekdayFirst ? weekday + date : date + weekday).toBe(whole);
  });
});
