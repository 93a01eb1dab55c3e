import { describe, expect, it } from "vitest";
import { at, eventAt as event, noteAt as note, taskDue as task } from "./calendar-fixtures";
import { expansionWindow } from "./calendar-dates";
import { expandEvents, indexEventsByDate, indexNotesByDate, indexTasksByDate, seriesIdOf, seriesKeys } from "./day-index";

describe("day indexes", () => {
  it("lists a journal note only under its journal day, others under their creation day", () => {
    const index = indexNotesByDate([note("journal", at(2026, 2, 27, 10), "2026-03-01"), note("plain", at(2026, 2, 27, 23, 30))]);
    expect(index.get("2026-03-01")?.map((n) => n.id)).toEqual(["journal"]);
    expect(index.get("2026-02-27")?.map((n) => n.id)).toEqual(["plain"]);
  });

  it("lists dated tasks, completed ones included, in list order", () => {
    const index = indexTasksByDate([task("a", at(2026, 2, 14, 18)), task("none", null), task("b", at(2026, 2, 14), true)]);
    expect(index.get("2026-02-14")?.map((t) => t.id)).toEqual(["a", "b"]);
    expect([...index.keys()]).toEqual(["2026-02-14"]);
  });

  it.each([
    ["22:00 to 00:00 the next day", at(2026, 2, 14, 22), at(2026, 2, 15, 0), ["2026-02-14", "2026-02-15"]],
    ["a three-day span", at(2026, 2, 27, 9), at(2026, 3, 1, 9), ["2026-02-27", "2026-02-28", "2026-03-01"]],
    ["a same-day event", at(2026, 2, 14, 9), at(2026, 2, 14, 10), ["2026-02-14"]],
  ])("lists %s under every day it touches", (_name, start, end, days) => {
    const index = indexEventsByDate([event("e", start, end)]);
    expect([...index.keys()]).toEqual(days);
  });

  it("expands repeating events over the window and keeps single ones wherever they are", () => {
    const window = expansionWindow(at(2026, 3, 10));
    const events = [
      event("far", at(2020, 1, 1, 9), at(2020, 1, 1, 10)),
      event("daily", at(2026, 3, 1, 8), at(2026, 3, 1, 9), { recurrence: "FREQ=DAILY;COUNT=3" }),
      // 200 daily steps from 2020 end long before the window.
      event("old", at(2020, 1, 1, 8), at(2020, 1, 1, 9), { recurrence: "FREQ=DAILY;COUNT=200" }),
    ];
    const expanded = expandEvents(events, window);
    expect(expanded.map((e) => e.id)).toEqual(["far", "daily", "daily_occ_1", "daily_occ_2"]);
    expect(seriesIdOf("daily_occ_2")).toBe("daily");
    expect(seriesIdOf("daily")).toBe("daily");
  });

  it("keys a day's entries by series, so that the next day's occurrences of the same series take the same keys", () => {
    const day = (d: number) => [
      event(d === 1 ? "night" : `night_occ_${d - 1}`, at(2026, 3, d - 1, 22), at(2026, 3, d, 6)),
      event("single", at(2026, 3, d, 9), at(2026, 3, d, 10)),
      event(`night_occ_${d}`, at(2026, 3, d, 22), at(2026, 3, d + 1, 6)),
    ];
    const keysOf = (entries: ReturnType<typeof day>) => seriesKeys(entries.map((entry) => seriesIdOf(entry.id)));
    const first = day(2);
    const keys = keysOf(first);
    expect(keys).toEqual(["night#0", "single#0", "night#1"]);
    expect(first[keys.indexOf("night#1")]?.id).toBe("night_occ_2");
    expect(keysOf(day(3))).toEqual(keys);
  });
});
