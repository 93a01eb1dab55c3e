import { fireEvent, render, screen } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import { toDateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { at, eventAt, noteAt, taskDue } from "./calendar-fixtures";
import type { CalendarViewMode } from "./calendar-dates";
import { CompactCalendar, dayDots, NOTES_DOT, OPEN_TASKS_DOT } from "./CompactCalendar";
import { indexEventsByDate, indexNotesByDate, indexTasksByDate } from "./day-index";

// jsdom lays nothing out and has no element scrolling; the timeline scrolls itself after opening.
if (typeof Element.prototype.scrollTo !== "function") Element.prototype.scrollTo = () => {};

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

it("dots: the first two events, then notes, then open tasks, at most three", () => {
  const e = (color: string | null) => eventAt("e", at(2026, 2, 14, 9), at(2026, 2, 14, 10), { color });
  expect(dayDots([e("#fa5252"), e(null), e("#40c057")], 1, 1)).toEqual(["#fa5252", "#228be6", NOTES_DOT]);
  expect(dayDots([], 0, 2)).toEqual([OPEN_TASKS_DOT]);
  expect(dayDots([e(null)], 0, 0)).toEqual(["#228be6"]);
});

function renderCompact(mode: CalendarViewMode, date: Date, entries: EventOccurrence[] = []) {
  const [viewMode, setViewMode] = createSignal(mode);
  const [selected, setSelected] = createSignal(date);
  const onOpenDay = vi.fn();
  const onCreateEvent = vi.fn();
  const onEditEvent = vi.fn();
  const onAgendaDayChange = vi.fn();
  const notes = [noteAt("n", at(2026, 2, 14, 8))];
  render(() => (
    <CompactCalendar
      viewMode={viewMode}
      setViewMode={setViewMode}
      selectedDate={selected}
      setSelectedDate={setSelected}
      eventsByDate={() => indexEventsByDate(entries)}
      notesByDate={() => indexNotesByDate(notes)}
      noteCounts={() => new Map([["2026-02-14", notes.length]])}
      onAgendaDayChange={onAgendaDayChange}
      tasksByDate={() => indexTasksByDate([taskDue("t", at(2026, 2, 14, 9))])}
      onOpenDay={onOpenDay}
      onCreateEvent={onCreateEvent}
      defaultCreateHour={() => 9}
      onEditEvent={onEditEvent}
      formatHour={(h) => `${h}h`}
      goToday={() => {}}
    />
  ));
  return { selected, onOpenDay, onCreateEvent, onEditEvent, onAgendaDayChange };
}

function swipe(el: Element, dx: number, dt: number) {
  const now = vi.spyOn(Date, "now");
  now.mockReturnValue(1000);
  fireEvent.touchStart(el, { touches: [{ clientX: 300, clientY: 300 }] });
  now.mockReturnValue(1000 + dt);
  fireEvent.touchEnd(el, { changedTouches: [{ clientX: 300 + dx, clientY: 310 }] });
  now.mockRestore();
}

describe("CompactCalendar", () => {
  it("a first tap shows the day's agenda, a second opens the day", () => {
    const r = renderCompact("month", at(2026, 2, 10));
    const day = document.querySelector('[data-date="2026-02-14"]') as HTMLElement;
    fireEvent.click(day);
    expect(screen.getByTestId("compact-agenda").textContent).toContain("Note");
    // The agenda's notes are read for its day alone: the core is told which.
    expect(r.onAgendaDayChange).toHaveBeenLastCalledWith("2026-02-14");
    expect(r.onOpenDay).not.toHaveBeenCalled();
    fireEvent.click(day);
    expect(toDateKey(r.onOpenDay.mock.calls[0][0])).toBe("2026-02-14");
  });

  it.each([
    ["month", -80, 300, "2026-03-10"],
    ["month", 80, 300, "2026-01-10"],
    ["month", -80, 600, "2026-02-10"],
    ["week", -80, 300, "2026-02-11"],
    ["day", 80, 300, "2026-02-09"],
  ] as [CalendarViewMode, number, number, string][])("in %s a swipe of %i px in %i ms goes to %s", (mode, dx, dt, key) => {
    const r = renderCompact(mode, at(2026, 2, 10));
    swipe(screen.getByTestId(mode === "month" ? "compact-month" : "compact-timeline"), dx, dt);
    expect(toDateKey(r.selected())).toBe(key);
  });

  it("draws a block over midnight on each day for its part of that day and opens it on a tap", () => {
    const night = eventAt("night", at(2026, 2, 14, 23, 30), at(2026, 2, 15, 0, 30));
    const r = renderCompact("week", at(2026, 2, 14), [night]);
    const block = () => screen.getByTestId("timeline-block");
    expect([block().style.top, block().style.height]).toEqual([`${23.5 * 52}px`, "26px"]);
    fireEvent.click(screen.getAllByTestId("strip-day")[6]);
    expect([block().style.top, block().style.height]).toEqual(["0px", "26px"]);
    fireEvent.click(block());
    expect(r.onEditEvent).toHaveBeenCalledWith(night);
  });

  it("a slot tap creates at the slot's hour, midnight included; all-day entries have no block", () => {
    const allDay = eventAt("all", at(2026, 2, 14), at(2026, 2, 14, 23, 59, 59), { allDay: true });
    const r = renderCompact("week", at(2026, 2, 14), [allDay]);
    expect(screen.queryByTestId("timeline-block")).toBeNull();
    fireEvent.click(screen.getAllByTestId("timeline-slot")[0]);
    fireEvent.click(screen.getAllByTestId("timeline-slot")[15]);
    expect(r.onCreateEvent.mock.calls.map(([d, h]) => [toDateKey(d), h])).toEqual([
      ["2026-02-14", 0],
      ["2026-02-14", 15],
    ]);
  });
});
