import { afterEach, describe, expect, it, vi } from "vitest";
import { filterOptions } from "./select-options";
import { getTimezoneOptions, TIMEZONE_ALIASES } from "./timezones";

afterEach(() => vi.restoreAllMocks());

// A fixed zone list, so the results do not move with the engine's time-zone data:
// every aliased zone plus a few the table lacks.
const PINNED_ZONES = [
  ...Object.keys(TIMEZONE_ALIASES),
  "Europe/Budapest",
  "Europe/Bucharest",
  "Pacific/Easter",
  "America/Indiana/Indianapolis",
  "Australia/Lord_Howe",
  "Asia/Kathmandu",
];

function pinZones(zones: readonly string[], own = zones[0]) {
  vi.spyOn(Intl, "supportedValuesOf").mockImplementation(() => [...zones]);
  const resolved = Intl.DateTimeFormat.prototype.resolvedOptions;
  vi.spyOn(Intl.DateTimeFormat.prototype, "resolvedOptions").mockImplementation(function (this: Intl.DateTimeFormat) {
    return { ...resolved.call(this), timeZone: own };
  });
}

const found = (filter: string) => filterOptions(getTimezoneOptions(), filter).map((o) => o.value);

describe("getTimezoneOptions", () => {
  it("gives one option per listed zone, in the platform's order, with spaced labels and the zone's aliases", () => {
    pinZones(["Pacific/Honolulu", "America/Argentina/Buenos_Aires", "Europe/Budapest"]);
    expect(getTimezoneOptions()).toEqual([
      { value: "Pacific/Honolulu", label: "Pacific/Honolulu", searchTerms: ["HST", "Hawaii"] },
      { value: "America/Argentina/Buenos_Aires", label: "America/Argentina/Buenos Aires", searchTerms: ["ART", "Argentina"] },
      { value: "Europe/Budapest", label: "Europe/Budapest" },
    ]);
  });

  it.each([
    ["not listed, at its place by name", ["America/New_York", "Europe/Budapest", "Zulu/Nowhere"], "UTC", ["America/New_York", "Europe/Budapest", "UTC", "Zulu/Nowhere"]],
    ["not listed, after the last zone", ["America/New_York", "Europe/Budapest"], "UTC", ["America/New_York", "Europe/Budapest", "UTC"]],
    ["listed already", ["America/New_York", "Europe/Budapest"], "Europe/Budapest", ["America/New_York", "Europe/Budapest"]],
  ])("offers the platform's own zone once: %s", (_, listed, own, expected) => {
    pinZones(listed, own);
    expect(getTimezoneOptions().map((o) => o.value)).toEqual(expected);
  });

  it("finds an added UTC by its aliases", () => {
    pinZones(["Europe/Budapest"], "UTC");
    expect(found("Coordinated Universal")).toEqual(["UTC"]);
  });

  it.each([
    ["Asia/Calcutta", "IST"],
    ["Asia/Kolkata", "IST"],
    ["America/Buenos_Aires", "Argentina"],
    ["UTC", "Coordinated Universal"],
  ])("finds %s by its aliases under whichever name the engine lists", (zone, alias) => {
    pinZones(["Europe/Budapest", zone]);
    expect(found(alias)).toEqual([zone]);
  });

  it("reaches every aliased zone that this engine lists, under the engine's own name", () => {
    const listed = new Set(Intl.supportedValuesOf("timeZone"));
    const options = new Map(getTimezoneOptions().map((o) => [o.value, o]));
    let reached = 0;
    for (const [zone, aliases] of Object.entries(TIMEZONE_ALIASES)) {
      const engineName = new Intl.DateTimeFormat("en", { timeZone: zone }).resolvedOptions().timeZone;
      const name = listed.has(zone) ? zone : engineName;
      if (!listed.has(name)) continue;
      reached++;
      expect(options.get(name)?.searchTerms, zone).toEqual(aliases);
    }
    // The engine lists most of the table's zones; a broken lookup would reach none.
    expect(reached).toBeGreaterThan(30);
  });
});

describe("the time-zone filter", () => {
  it.each<[string, string[]]>([
    ["eastern", ["America/New_York", "Australia/Sydney", "America/Toronto"]],
    ["hawaii", ["Pacific/Honolulu"]],
    ["cst", ["America/Chicago", "Asia/Shanghai", "Asia/Taipei", "America/Winnipeg", "America/Mexico_City"]],
    ["CST", ["America/Chicago", "Asia/Shanghai", "Asia/Taipei", "America/Winnipeg", "America/Mexico_City"]],
    ["new york", ["America/New_York"]],
    ["new_york", []],
    ["newfoundland", ["America/St_Johns"]],
  ])("%s finds exactly %j", (filter, zones) => {
    pinZones(PINNED_ZONES);
    expect(found(filter)).toEqual(zones);
  });

  it("est also finds longer aliases that contain it and zones by their label alone", () => {
    pinZones(PINNED_ZONES);
    const zones = found("est");
    for (const zone of ["America/New_York", "Europe/Paris", "Europe/Berlin", "Australia/Sydney", "Africa/Lagos", "Europe/Budapest", "Europe/Bucharest"]) {
      expect(zones).toContain(zone);
    }
    expect(zones).not.toContain("Asia/Tokyo");
  });

  it("lets every option pass an empty filter", () => {
    pinZones(PINNED_ZONES);
    expect(found("")).toEqual(PINNED_ZONES);
  });
});
