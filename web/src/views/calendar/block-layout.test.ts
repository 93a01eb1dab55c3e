import { describe, expect, it } from "vitest";
import { toDateKey } from "../../core/ids";
import { blockGeometry, daySegment, drawsOnDay, HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT } from "./block-geometry";
import { blockSegment, placeBlocks, rankSeries, type PlacedBlock } from "./block-layout";
import { at, eventAt as event } from "./calendar-fixtures";
import { expansionWindow, formatEventTime, weekDays } from "./calendar-dates";
import { seriesIdOf } from "./day-index";
import { EventDays, createDayFilter } from "./event-days";

describe("a block's part of a day", () => {
  it.each([
    ["same day", at(2026, 2, 14, 10), at(2026, 2, 14, 11, 30), "2026-02-14"],
    ["first day of a night", at(2026, 2, 14, 22), at(2026, 2, 15, 2), "2026-02-14"],
    ["second day of a night", at(2026, 2, 14, 22), at(2026, 2, 15, 2), "2026-02-15"],
    ["middle day of a span", at(2026, 2, 13, 22), at(2026, 2, 15, 2), "2026-02-14"],
    ["ends at midnight, next day", at(2026, 2, 14, 22), at(2026, 2, 15, 0), "2026-02-15"],
    ["ends at midnight, first day", at(2026, 2, 14, 22), at(2026, 2, 15, 0), "2026-02-14"],
    ["ends before it starts", at(2026, 2, 14, 10), at(2026, 2, 14, 9), "2026-02-14"],
    ["no length at all", at(2026, 2, 14, 9), at(2026, 2, 14, 9), "2026-02-14"],
    ["over a clock change", at(2026, 3, 28, 23), at(2026, 3, 29, 4), "2026-03-29"],
  ])("%s: as the day's segment says, drawn where it draws", (_name, start, end, day) => {
    const expected = drawsOnDay(start, end, day) ? daySegment(start, end, day) : null;
    expect(blockSegment(event("e", start, end), day)).toEqual(expected);
  });

  it("refuses a day key that is no day", () => {
    expect(() => blockSegment(event("e", at(2026, 2, 14, 1), at(2026, 2, 14, 2)), "14 Feb")).toThrow(/Invalid day key "14 Feb"/);
  });
});

describe("a week's blocks", () => {
  const events = [
    event("daily", at(2026, 1, 1, 8), at(2026, 1, 1, 9), { recurrence: "FREQ=DAILY" }),
    event("third", at(2026, 1, 5, 10), at(2026, 1, 5, 11), { recurrence: "FREQ=DAILY;INTERVAL=3" }),
    event("night", at(2026, 2, 10, 23), at(2026, 2, 11, 1)),
  ];
  const weekOf = (date: Date) => {
    const days = new EventDays();
    days.setEvents(events);
    const timed = createDayFilter<ReturnType<typeof event>>((e) => !e.allDay)(days.lookup(expansionWindow(date)));
    return placeBlocks(weekDays(date).map(toDateKey), timed, rankSeries(events), HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT);
  };

  it("lists blocks by series in the loaded order, each series by day, a night on both its days", () => {
    const week = weekOf(at(2026, 2, 11));
    expect(week.map((b) => [b.key, b.dayKey])).toEqual([
      ...["09", "10", "11", "12", "13", "14", "15"].map((d, i) => [`daily#${i}`, `2026-02-${d}`]),
      ["third#0", "2026-02-10"],
      ["third#1", "2026-02-13"],
      ["night#0", "2026-02-10"],
      ["night#1", "2026-02-11"],
    ]);
    const night = week.filter((b) => b.key.startsWith("night"));
    expect(night.map((b) => [b.look.top, b.look.height])).toEqual([
      [23 * HOUR_HEIGHT, HOUR_HEIGHT],
      [0, HOUR_HEIGHT],
    ]);
  });

  it("places the days as a plain placement does, paging forward and back and after an edit", () => {
    let mixed = [
      ...events,
      event("monthly", at(2025, 11, 30, 14), at(2025, 11, 30, 15, 30), { recurrence: "FREQ=MONTHLY", location: "Room 1", color: "#40c057" }),
      event("short", at(2026, 2, 17, 7), at(2026, 2, 17, 7, 5), { recurrence: "FREQ=WEEKLY;BYDAY=TU,SA" }),
    ];
    const kept = new EventDays();
    kept.setEvents(mixed);
    const timedOnly = createDayFilter<ReturnType<typeof event>>((e) => !e.allDay);
    const described = (b: PlacedBlock) => [b.key, b.entry.id, b.entry.startTime.getTime(), b.column, b.dayKey, b.look];
    // The plain placement: each shown day's drawn entries, by series rank and day, from the day's geometry.
    const model = (list: typeof mixed, date: Date) => {
      const days = new EventDays();
      days.setEvents(list);
      const lookup = timedOnly(days.lookup(expansionWindow(date)));
      const rank = rankSeries(list);
      const placed = weekDays(date).flatMap((day, column) => {
        const dayKey = toDateKey(day);
        return (lookup.get(dayKey) ?? [])
          .filter((e) => drawsOnDay(e.startTime, e.endTime, dayKey))
          .map((e) => {
            const geometry = blockGeometry(e.startTime, e.endTime, dayKey, HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT);
            const look = { ...geometry, title: e.title, color: e.color, location: e.location, start: formatEventTime(e.startTime), end: formatEventTime(e.endTime) };
            return { series: seriesIdOf(e.id), block: { entry: e, column, dayKey, look } };
          });
      });
      placed.sort((a, b) => rank(a.series) - rank(b.series));
      const nth = new Map<string, number>();
      return placed.map(({ series, block }) => {
        const n = nth.get(series) ?? 0;
        nth.set(series, n + 1);
        return described({ key: `${series}#${n}`, ...block });
      });
    };
    let date = at(2026, 2, 11);
    for (const step of [0, 7, 7, -7, -7, "edit", 0, 7, 28, -28, 1] as const) {
      if (step === "edit") {
        // A renamed, recoloured and moved series, as a save gives it: a new record in a new list.
        mixed = mixed.map((e) => (e.id === "daily" ? { ...e, title: "Renamed", color: "#fa5252", startTime: at(2026, 1, 1, 10), endTime: at(2026, 1, 1, 11) } : e));
        kept.setEvents(mixed);
        continue;
      }
      date = new Date(date.getFullYear(), date.getMonth(), date.getDate() + step);
      const timed = timedOnly(kept.lookup(expansionWindow(date)));
      const blocks = placeBlocks(weekDays(date).map(toDateKey), timed, rankSeries(mixed), HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT);
      expect(blocks.map(described), toDateKey(date)).toEqual(model(mixed, date));
    }
  });

  it("gives a series the same keys the next week, for its new occurrences", () => {
    const first = weekOf(at(2026, 2, 11)).filter((b) => b.key.startsWith("daily"));
    const next = weekOf(at(2026, 2, 18)).filter((b) => b.key.startsWith("daily"));
    expect(next.map((b) => b.key)).toEqual(first.map((b) => b.key));
    expect(next.map((b) => b.column)).toEqual(first.map((b) => b.column));
    expect(next.every((b, i) => b.entry !== first[i].entry && b.entry.startTime.getTime() - first[i].entry.startTime.getTime() === 7 * 86_400_000)).toBe(true);
  });
});
