import { afterEach, describe, expect, it } from "vitest";
import { formatDate } from "./date-format";

const zoneAtStart = process.env.TZ;
afterEach(() => {
  process.env.TZ = zoneAtStart;
});

// Instants around each zone's clock changes and day edges, and one long ago.
const INSTANTS = [
  "2026-03-08T06:59:00Z", "2026-03-08T07:00:00Z", "2026-03-29T00:30:00Z", "2026-03-29T01:30:00Z", "2026-04-05T13:59:00Z",
  "2026-04-05T14:00:00Z", "2026-09-27T13:59:00Z", "2026-11-01T05:30:00Z", "2026-12-31T23:30:00Z", "1987-06-15T12:00:00Z",
].map((t) => new Date(t));
const OPTIONS: [string, Intl.DateTimeFormatOptions | undefined, "date" | "time"][] = [
  ["the numeric date", undefined, "date"],
  ["month and day", { month: "short", day: "numeric" }, "date"],
  ["weekday", { weekday: "long" }, "date"],
  ["hour and minute", { hour: "numeric", minute: "2-digit" }, "time"],
];

describe("formatDate", () => {
  it.each(OPTIONS)("gives %s as the platform's own call does, in each zone the machine moves to", (_name, options, kind) => {
    // One formatter across every zone: the cache must not keep the zone it was made in.
    for (const zone of ["America/New_York", "Europe/Berlin", "Australia/Sydney", "Asia/Kolkata", "Pacific/Chatham"]) {
      process.env.TZ = zone;
      for (const locale of ["en-US", "de-DE", undefined]) {
        for (const instant of INSTANTS) {
          const expected = kind === "date" ? instant.toLocaleDateString(locale, options) : instant.toLocaleTimeString(locale, options);
          expect(formatDate(instant, locale, options), `${zone} ${locale} ${instant.toISOString()}`).toBe(expected);
        }
      }
    }
  });

  it("gives what the platform gives for a date that is no time", () => {
    expect(formatDate(new Date(NaN))).toBe(new Date(NaN).toLocaleDateString());
    expect(formatDate(NaN, "en-US", { weekday: "long" })).toBe("Invalid Date");
  });
});
