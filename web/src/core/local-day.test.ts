import { describe, expect, it } from "vitest";
import { dayKeyInZone, dayRangeInZone, dayStartInZone, previousDayKey } from "./local-day";

describe("local days in a named zone", () => {
  it.each([
    ["2026-03-08", "America/Los_Angeles", "2026-03-08T08:00:00.000Z", "2026-03-09T06:59:59.999Z"], // 23 hours
    ["2026-11-01", "America/Los_Angeles", "2026-11-01T07:00:00.000Z", "2026-11-02T07:59:59.999Z"], // 25 hours
    ["2026-04-05", "Australia/Lord_Howe", "2026-04-04T13:00:00.000Z", "2026-04-05T13:29:59.999Z"], // half an hour back
    ["2026-09-06", "America/Santiago", "2026-09-06T04:00:00.000Z", "2026-09-07T02:59:59.999Z"], // midnight skipped
    ["2026-07-01", "Asia/Tokyo", "2026-06-30T15:00:00.000Z", "2026-07-01T14:59:59.999Z"],
    ["2026-10-25", "Europe/Berlin", "2026-10-24T22:00:00.000Z", "2026-10-25T22:59:59.999Z"],
  ])("%s in %s runs from %s to %s", (key, zone, since, until) => {
    expect(dayRangeInZone(key, zone)).toEqual({ since, until });
    expect(dayKeyInZone(new Date(since), zone)).toBe(key);
    expect(dayKeyInZone(new Date(until), zone)).toBe(key);
    expect(dayKeyInZone(Date.parse(since) - 1, zone)).toBe(previousDayKey(key));
  });

  it("steps back over month and year ends, and refuses a day that is not one", () => {
    expect(previousDayKey("2026-03-01")).toBe("2026-02-28");
    expect(previousDayKey("2027-01-01")).toBe("2026-12-31");
    expect(() => dayStartInZone("someday", "UTC")).toThrow(RangeError);
  });
});
