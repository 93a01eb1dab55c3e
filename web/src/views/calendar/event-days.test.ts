import { afterEach, describe, expect, it, vi } from "vitest";
import type { CalendarEvent } from "../../core/records";
import { expandRecurrence } from "../../core/recurrence";
import { toDateKey } from "../../core/ids";
import { seededRandom } from "../../test-kit/seeded-random";
import { at, eventAt as event } from "./calendar-fixtures";
import { addDays, expansionWindow, monthGridDays, stepMonth, weekDays } from "./calendar-dates";
import { expandEvents, indexEventsByDate } from "./day-index";
import { createDayFilter, EventDays, type DayLookup } from "./event-days";

// Counts the expansions the cache asks for, computing them as always.
vi.mock(import("../../core/recurrence"), async (original) => {
  const real = await original();
  return { ...real, expandRecurrence: vi.fn(real.expandRecurrence) };
});
const expansions = vi.mocked(expandRecurrence);

const RULES = [
  "FREQ=DAILY",
  "FREQ=WEEKLY",
  "FREQ=WEEKLY;BYDAY=MO,WE,FR",
  "FREQ=MONTHLY",
  "FREQ=YEARLY",
  "FREQ=DAILY;INTERVAL=3",
  "FREQ=DAILY;COUNT=40",
  "FREQ=WEEKLY;UNTIL=20260320",
];

/** Series begun up to two years before February 2026, some all-day or running past midnight, and single events around them. */
function seededEvents(seed: number, series: number, singles: number): CalendarEvent[] {
  const random = seededRandom(seed);
  const out: CalendarEvent[] = [];
  for (let i = 0; i < series; i++) {
    const start = at(2026, 2, 14 - Math.floor(random() * 730), Math.floor(random() * 24), random() < 0.5 ? 0 : 30);
    const allDay = random() < 0.2;
    // Some last into the next day, one in ten into the next month's first days.
    const hours = random() < 0.1 ? 24 * 4 : random() < 0.3 ? 5 : 1;
    const first = allDay ? at(start.getFullYear(), start.getMonth() + 1, start.getDate()) : start;
    const end = allDay ? at(first.getFullYear(), first.getMonth() + 1, first.getDate(), 23, 59, 59) : new Date(start.getTime() + hours * 3_600_000);
    out.push(event(`s${i}`, first, end, { allDay, recurrence: RULES[i % RULES.length] }));
  }
  for (let i = 0; i < singles; i++) {
    const start = at(2026, 2, 14 - 200 + Math.floor(random() * 400), Math.floor(random() * 24));
    out.push(event(`e${i}`, start, new Date(start.getTime() + Math.floor(random() * 50) * 3_600_000)));
  }
  // Shuffled so that series and single events interleave in the stored order.
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

const describeEntry = (e: CalendarEvent) => `${e.id} ${e.startTime.toISOString()} ${e.endTime.toISOString()} ${e.allDay}`;

/** Every day of the window compared with expanding and indexing the window from scratch. */
function expectSameAsFromScratch(lookup: DayLookup<CalendarEvent>, events: readonly CalendarEvent[], selected: Date) {
  const window = expansionWindow(selected);
  const reference = indexEventsByDate(expandEvents(events, window));
  for (let day = window.start; day <= window.end; day = addDays(day, 1)) {
    const key = toDateKey(day);
    expect((lookup.get(key) ?? []).map(describeEntry), key).toEqual((reference.get(key) ?? []).map(describeEntry));
  }
}

/** The days of the selected month's grid, read in order as the month view does, compared with a from-scratch expansion. */
function expectGridSameAsFromScratch(lookup: DayLookup<CalendarEvent>, events: readonly CalendarEvent[], selected: Date) {
  const reference = indexEventsByDate(expandEvents(events, expansionWindow(selected)));
  for (const day of monthGridDays(selected.getFullYear(), selected.getMonth())) {
    const key = toDateKey(day);
    expect((lookup.get(key) ?? []).map(describeEntry), key).toEqual((reference.get(key) ?? []).map(describeEntry));
  }
}

/** Reads every day of the window, as the views do. */
function readWindow(days: EventDays, selected: Date) {
  const window = expansionWindow(selected);
  const lookup = days.lookup(window);
  for (let day = window.start; day <= window.end; day = addDays(day, 1)) lookup.get(toDateKey(day));
}

/** Reads the days of the selected month's grid, as the month view does. */
function readGrid(days: EventDays, selected: Date) {
  const lookup = days.lookup(expansionWindow(selected));
  for (const day of monthGridDays(selected.getFullYear(), selected.getMonth())) lookup.get(toDateKey(day));
}

describe("events by day, kept per month", () => {
  it.each([1, 2, 3])("gives the occurrences of a from-scratch expansion while paging forward and back (seed %i)", (seed) => {
    const events = seededEvents(seed, 40, 60);
    const days = new EventDays();
    days.setEvents(events);
    let selected = at(2026, 2, 14);
    const pages = [1, 1, 1, 1, -1, -1, -1, -1, -1, -1, 12, -13];
    for (const step of [0, ...pages]) {
      selected = stepMonth(selected, step);
      expectSameAsFromScratch(days.lookup(expansionWindow(selected)), events, selected);
    }
  });

  describe("in zones whose clocks change", () => {
    const zoneAtStart = process.env.TZ;
    afterEach(() => {
      process.env.TZ = zoneAtStart;
    });
    // Santiago skips one midnight and repeats another; Lord Howe moves by half an hour.
    it.each(["Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "America/New_York"])(
      "lists each entry on its local days as from scratch, paging month by month through a year (%s)",
      (zone) => {
        process.env.TZ = zone;
        const events = seededEvents(5, 40, 100);
        // Entries on the edges of days: across midnight, from and to a midnight, starting at half past.
        events.push(
          event("late", at(2025, 6, 1, 23, 30), at(2025, 6, 2, 0, 30), { recurrence: "FREQ=DAILY" }),
          event("midnight", at(2025, 6, 1), at(2025, 6, 1, 0, 30), { recurrence: "FREQ=DAILY" }),
          event("whole", at(2025, 6, 1), at(2025, 6, 1, 23, 59, 59), { allDay: true, recurrence: "FREQ=WEEKLY;BYDAY=SA,SU" }),
        );
        for (let d = 1; d <= 366; d++) events.push(event(`day${d}`, at(2026, 1, d), at(2026, 1, d + 1)));
        // And ones begun in the last minute of a month.
        for (let m = 1; m <= 12; m++) events.push(event(`end${m}`, at(2026, m + 1, 0, 23, 59, 30), at(2026, m + 1, 1, 0, 10)));
        const days = new EventDays();
        days.setEvents(events);
        for (let selected = at(2026, 1, 15); selected.getFullYear() === 2026; selected = stepMonth(selected, 1)) {
          expectSameAsFromScratch(days.lookup(expansionWindow(selected)), events, selected);
          // A first screen, which reads the grid's days of the months beside it as those days alone.
          const first = new EventDays();
          first.setEvents(events);
          expectGridSameAsFromScratch(first.lookup(expansionWindow(selected)), events, selected);
          // A week running into the next month, read first by a fresh index.
          const week = weekDays(new Date(selected.getFullYear(), selected.getMonth() + 1, 0));
          const fresh = new EventDays();
          fresh.setEvents(events);
          const lookup = fresh.lookup(expansionWindow(week[0]));
          for (const day of week) lookup.get(toDateKey(day));
          expectSameAsFromScratch(lookup, events, week[0]);
        }
      },
    );
  });

  it("expands each series once for the month a page adds, and not at all for months it has", () => {
    const events = seededEvents(7, 30, 10);
    const seriesCount = events.filter((e) => e.recurrence).length;
    const days = new EventDays();
    days.setEvents(events);
    const read = (selected: Date) => readWindow(days, selected);
    read(at(2026, 2, 14));
    expansions.mockClear();
    read(at(2026, 3, 14));
    expect(expansions).toHaveBeenCalledTimes(seriesCount);
    expansions.mockClear();
    read(at(2026, 2, 14));
    read(at(2026, 3, 14));
    expect(expansions).not.toHaveBeenCalled();
  });

  it("has a first screen expand the series for its month and for the grid's days beside it, not for the months beside it", () => {
    const events = seededEvents(9, 30, 10);
    const series = events.filter((e) => e.recurrence);
    const days = new EventDays();
    days.setEvents(events);
    expansions.mockClear();
    // February 2026's grid runs from Monday 26 January to Sunday 1 March.
    readGrid(days, at(2026, 2, 14));
    const ranges = new Set(expansions.mock.calls.map(([, from, to]) => `${toDateKey(from)} ${to.toTimeString().slice(0, 8)} ${toDateKey(to)}`));
    expect([...ranges].sort()).toEqual(["2026-01-26 23:59:59 2026-01-31", "2026-02-01 23:59:59 2026-02-28", "2026-03-01 23:59:59 2026-03-01"]);
    expect(expansions).toHaveBeenCalledTimes(3 * series.length);

    // The next page, with no idle time before it, reads whole months as before.
    expansions.mockClear();
    readGrid(days, at(2026, 3, 14));
    expect(new Set(expansions.mock.calls.map(([, from]) => toDateKey(from)))).toEqual(new Set(["2026-03-01", "2026-04-01"]));

    // The first screen's lists, read through its own lookup, are those of a from-scratch expansion.
    const fresh = new EventDays();
    fresh.setEvents(events);
    expectGridSameAsFromScratch(fresh.lookup(expansionWindow(at(2026, 2, 14))), events, at(2026, 2, 14));
  });

  it("builds the window's unread months and the months a page back or forward adds ahead of the page, and the page then finds them", () => {
    const events = seededEvents(8, 30, 10);
    const seriesCount = events.filter((e) => e.recurrence).length;
    const days = new EventDays();
    days.setEvents(events);
    const selected = at(2026, 2, 14);
    // A week view of February has read February alone.
    for (let day = at(2026, 2, 9); day <= at(2026, 2, 15); day = addDays(day, 1)) days.lookup(expansionWindow(selected)).get(toDateKey(day));
    expansions.mockClear();
    expect(days.prepareAround(expansionWindow(selected))).toBe(true);
    // December, January, March and April, once each.
    expect(expansions).toHaveBeenCalledTimes(4 * seriesCount);
    expect(days.prepareAround(expansionWindow(selected))).toBe(false);
    expansions.mockClear();
    const pages = [selected, stepMonth(selected, 1), stepMonth(selected, -1)];
    for (const page of pages) readWindow(days, page);
    expect(expansions).not.toHaveBeenCalled();
    for (const page of pages) expectSameAsFromScratch(days.lookup(expansionWindow(page)), events, page);
  });

  it("expands an edited series anew, keeps the others, and drops a deleted one", () => {
    const events = seededEvents(11, 24, 20);
    const days = new EventDays();
    days.setEvents(events);
    const selected = at(2026, 2, 14);
    expectSameAsFromScratch(days.lookup(expansionWindow(selected)), events, selected);

    const editedAt = events.findIndex((e) => e.recurrence === "FREQ=WEEKLY");
    const edited = { ...events[editedAt], recurrence: "FREQ=DAILY;COUNT=5", startTime: at(2026, 2, 3, 9), endTime: at(2026, 2, 3, 10), updatedAt: at(2026, 2, 20) };
    const afterEdit = events.map((e, i) => (i === editedAt ? edited : e));
    expansions.mockClear();
    days.setEvents(afterEdit);
    readGrid(days, selected);
    // The grid's month and its days beside it, for the edited series only.
    expect(expansions).toHaveBeenCalledTimes(3);
    expect(expansions.mock.calls.every(([e]) => e === edited)).toBe(true);
    expectSameAsFromScratch(days.lookup(expansionWindow(selected)), afterEdit, selected);

    const deleted = afterEdit.find((e) => e.recurrence === "FREQ=DAILY")!;
    const afterDelete = afterEdit.filter((e) => e !== deleted);
    days.setEvents(afterDelete);
    expectSameAsFromScratch(days.lookup(expansionWindow(selected)), afterDelete, selected);
    expect(days.lookup(expansionWindow(selected)).get("2026-02-14")?.some((e) => e.id.startsWith(`${deleted.id}_occ_`) || e.id === deleted.id)).toBe(false);
  });

  it("answers from the rule, not the cache, when a stored record's rule changed in place", () => {
    const series = event("s", at(2026, 1, 5, 9), at(2026, 1, 5, 10), { recurrence: "FREQ=WEEKLY" });
    const events = [series];
    const days = new EventDays();
    days.setEvents(events);
    const selected = at(2026, 2, 14);
    expect(days.lookup(expansionWindow(selected)).get("2026-02-10")).toBeUndefined();
    series.recurrence = "FREQ=DAILY";
    // The same list: the month index is rebuilt only for a new list, as the view gives after every write.
    days.setEvents([...events]);
    expectSameAsFromScratch(days.lookup(expansionWindow(selected)), events, selected);
    expect(days.lookup(expansionWindow(selected)).get("2026-02-10")?.map((e) => e.id)).toEqual(["s_occ_36"]);
  });

  it("lists series only inside the window and single events wherever they are", () => {
    const events = [event("far", at(2020, 1, 1, 9), at(2020, 1, 1, 10)), event("daily", at(2019, 12, 1, 8), at(2019, 12, 1, 9), { recurrence: "FREQ=DAILY" })];
    const days = new EventDays();
    days.setEvents(events);
    const lookup = days.lookup(expansionWindow(at(2026, 3, 10)));
    expect(lookup.get("2020-01-01")?.map((e) => e.id)).toEqual(["far"]);
    expect(lookup.get("2026-03-10")?.map((e) => e.id)).toEqual([expect.stringMatching(/^daily_occ_\d+$/)]);
    expect(lookup.get("not a day")).toBeUndefined();
  });

  it("filters a day's list once and gives nothing for a day left empty", () => {
    const events = [event("timed", at(2026, 2, 14, 9), at(2026, 2, 14, 10)), event("whole", at(2026, 2, 15), at(2026, 2, 15, 23, 59, 59), { allDay: true })];
    const days = new EventDays();
    days.setEvents(events);
    const timedOnly = createDayFilter<CalendarEvent>((e) => !e.allDay);
    const window = expansionWindow(at(2026, 2, 14));
    const first = timedOnly(days.lookup(window));
    expect(first.get("2026-02-14")?.map((e) => e.id)).toEqual(["timed"]);
    expect(first.get("2026-02-15")).toBeUndefined();
    // A new lookup over the same month gives the very same filtered list.
    expect(timedOnly(days.lookup(window)).get("2026-02-14")).toBe(first.get("2026-02-14"));
  });
});
