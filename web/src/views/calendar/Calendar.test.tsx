import { MemoryRouter, Route } from "@solidjs/router";
import { fireEvent, screen, within } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PageStateProvider } from "../../app/page-state";
import type { DataProvider } from "../../core/provider";
import { renderOverStartingStore } from "../../test-kit/memory-store-render";
import Calendar from "./Calendar";
import { toDateKey } from "../../core/ids";
import { at, noteAt, taskDue } from "./calendar-fixtures";
import { renderCalendar, titleText } from "./calendar-test-kit";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

const monthTitle = (y: number, m: number) => at(y, m, 1).toLocaleDateString(undefined, { month: "long", year: "numeric" });
const dayCell = (key: string) => document.querySelector(`[data-testid="month-day"][data-date="${key}"]`) as HTMLElement;
const dialog = () => screen.getByRole("dialog");
const typeInto = (input: HTMLElement, text: string) => {
  fireEvent.focus(input);
  fireEvent.input(input, { target: { value: text } });
  fireEvent.blur(input);
};
const timeBoxes = () => within(dialog()).getAllByTestId("time-picker").map((b) => b.querySelector("input") as HTMLInputElement);

describe("the address", () => {
  it("takes a known view only and writes the corrected view back; Back and Forward move the calendar", async () => {
    const r = await renderCalendar("/calendar?view=year&date=2026-02-14");
    expect(screen.getByTestId("month-view")).toBeTruthy();
    expect(titleText()).toBe(monthTitle(2026, 2));
    await vi.waitFor(() => expect(r.search().get("view")).toBe("month"));
    expect(r.search().get("date")).toBe("2026-02-14");

    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    await vi.waitFor(() => expect(r.search().get("date")).toBe("2026-03-14"));
    expect(titleText()).toBe(monthTitle(2026, 3));
    r.history.back();
    await vi.waitFor(() => expect(titleText()).toBe(monthTitle(2026, 2)));
    r.history.forward();
    await vi.waitFor(() => expect(titleText()).toBe(monthTitle(2026, 3)));
  });

  it.each(["2026-02-30", "today"])("counts %j as no day and opens today", async (date) => {
    const r = await renderCalendar(`/calendar?date=${date}&view=week`);
    await vi.waitFor(() => expect(r.search().get("date")).toBe(toDateKey(new Date())));
    expect(screen.getByTestId("week-view")).toBeTruthy();
  });

  it("adds the page state's day and view to a bare address", async () => {
    const r = await renderCalendar("/calendar");
    await vi.waitFor(() => expect(r.search().get("view")).toBe("month"));
    expect(r.search().get("date")).toBe(toDateKey(new Date()));
  });
});

describe("the month view", () => {
  const seedBusyDay = async (p: DataProvider) => {
    for (let i = 0; i < 5; i++) await p.createEvent({ title: `E${i}`, startTime: at(2026, 2, 10, 8 + i), endTime: at(2026, 2, 10, 9 + i) });
    await p.createEvent({ title: "Three", startTime: at(2026, 2, 11, 8), endTime: at(2026, 2, 11, 9) });
    await p.createEvent({ title: "Standup", startTime: at(2026, 1, 2, 9), endTime: at(2026, 1, 2, 10), recurrence: "FREQ=WEEKLY" });
  };

  it("shows three chips and counts the rest; repeating chips carry the mark on every Friday shown", async () => {
    await renderCalendar("/calendar?date=2026-02-14&view=month", seedBusyDay);
    await vi.waitFor(() => expect(within(dayCell("2026-02-10")).getAllByTestId("month-chip")).toHaveLength(3));
    expect(dayCell("2026-02-10").textContent).toContain("+2 more");
    expect(dayCell("2026-02-11").textContent).not.toContain("more");
    // The grid runs from 26 January to 1 March: the Friday of the month before shows the mark too.
    for (const friday of ["2026-01-30", "2026-02-06", "2026-02-13", "2026-02-20", "2026-02-27"]) {
      expect(within(dayCell(friday)).getByLabelText("Repeats")).toBeTruthy();
    }
    expect(within(dayCell("2026-02-12")).queryByLabelText("Repeats")).toBeNull();
  });

  it("pages with the same cells, each showing its new day's chips, counts and marks", async () => {
    await renderCalendar("/calendar?date=2026-02-14&view=month", async (p) => {
      await seedBusyDay(p);
      for (let i = 0; i < 4; i++) await p.createEvent({ title: `M${i}`, startTime: at(2026, 3, 10, 8 + i), endTime: at(2026, 3, 10, 9 + i) });
    });
    await vi.waitFor(() => expect(within(dayCell("2026-02-10")).getAllByTestId("month-chip")).toHaveLength(3));
    const cells = [...document.querySelectorAll('[data-testid="month-day"]')];
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    // March's grid runs from 23 February to 5 April: one week more, the first five weeks' cells kept.
    const after = [...document.querySelectorAll('[data-testid="month-day"]')];
    expect(after).toHaveLength(42);
    expect(after.slice(0, 35)).toEqual(cells);
    expect(after[0].getAttribute("data-date")).toBe("2026-02-23");
    expect(within(dayCell("2026-03-10")).getAllByTestId("month-chip").map((c) => c.textContent)).toEqual(["M0", "M1", "M2"]);
    expect(dayCell("2026-03-10").textContent).toContain("+1 more");
    expect(within(dayCell("2026-03-13")).getByLabelText("Repeats")).toBeTruthy();
    expect(within(dayCell("2026-03-12")).queryByLabelText("Repeats")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Previous" }));
    expect(within(dayCell("2026-02-10")).getAllByTestId("month-chip").map((c) => c.textContent)).toEqual(["E0", "E1", "E2"]);
    expect(dayCell("2026-02-10").textContent).toContain("+2 more");
    expect(dayCell("2026-02-11").textContent).not.toContain("more");
  });

  it("'+' on a past day opens a new event at 9:00 to 10:00 and a double click on Create makes one event", async () => {
    const r = await renderCalendar("/calendar?date=2026-02-14&view=month");
    fireEvent.click(within(dayCell("2026-02-03")).getByRole("button", { name: "New event" }));
    expect(within(dialog()).getByRole("heading").textContent).toBe("New Event");
    expect(timeBoxes().map((b) => b.value)).toEqual(["9:00 AM", "10:00 AM"]);
    fireEvent.input(within(dialog()).getByLabelText("Event title"), { target: { value: "Dentist" } });
    const create = within(dialog()).getByRole("button", { name: "Create" });
    fireEvent.click(create);
    fireEvent.click(create);
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const events = await r.provider.getEvents();
    expect(events.map((e) => [e.title, e.startTime, e.endTime])).toEqual([["Dentist", at(2026, 2, 3, 9), at(2026, 2, 3, 10)]]);
    // The system tag is the default and gives its colour.
    expect(events[0].color).toBe("#228be6");
  });

  it("saves an event created while the store is still starting once it has started", async () => {
    const { start, provider } = renderOverStartingStore({
      path: "/calendar?date=2026-02-14&view=month",
      inside: PageStateProvider,
      router: (history) => (
        <MemoryRouter history={history}>
          <Route path="/calendar" component={Calendar} />
        </MemoryRouter>
      ),
    });
    fireEvent.click(within(await vi.waitFor(() => dayCell("2026-02-03"))).getByRole("button", { name: "New event" }));
    fireEvent.input(within(dialog()).getByLabelText("Event title"), { target: { value: "Dentist" } });
    fireEvent.click(within(dialog()).getByRole("button", { name: "Create" }));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(dialog()).toBeTruthy();
    start();
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect((await provider().getEvents()).map((e) => [e.title, e.startTime])).toEqual([["Dentist", at(2026, 2, 3, 9)]]);
  });

  it("applies a typed end time whole: 9:00 to 10:00, typing 9:30 keeps 9:30", async () => {
    await renderCalendar("/calendar?date=2026-02-14&view=month");
    fireEvent.click(within(dayCell("2026-02-03")).getByRole("button", { name: "New event" }));
    typeInto(timeBoxes()[1], "9:30");
    expect(timeBoxes()[1].value).toBe("9:30 AM");
    typeInto(timeBoxes()[0], "9:30");
    expect(timeBoxes()[1].value).toBe("10:30 AM");
  });

  it("stores a typed end earlier than the start on the next day, and the end box shows what is saved", async () => {
    const r = await renderCalendar("/calendar?date=2026-02-14&view=month");
    fireEvent.click(within(dayCell("2026-02-03")).getByRole("button", { name: "New event" }));
    fireEvent.input(within(dialog()).getByLabelText("Event title"), { target: { value: "Night shift" } });
    typeInto(timeBoxes()[0], "10 pm");
    typeInto(timeBoxes()[1], "10 pm");
    expect(timeBoxes()[1].value).toBe("11:00 PM");
    typeInto(timeBoxes()[1], "2 am");
    expect(timeBoxes().map((b) => b.value)).toEqual(["10:00 PM", "2:00 AM"]);
    fireEvent.click(within(dialog()).getByRole("button", { name: "Create" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect((await r.provider.getEvents()).map((e) => [e.startTime, e.endTime])).toEqual([[at(2026, 2, 3, 22), at(2026, 2, 4, 2)]]);
  });

  it("keeps a failed save visible in the open form", async () => {
    const r = await renderCalendar("/calendar?date=2026-02-14&view=month", (p) =>
      p.createEvent({ title: "Lunch", startTime: at(2026, 2, 12, 12), endTime: at(2026, 2, 12, 13) }),
    );
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(r.provider, "updateEvent").mockRejectedValue(new Error("disk full"));
    fireEvent.click(await vi.waitFor(() => within(dayCell("2026-02-12")).getByTestId("month-chip")));
    fireEvent.click(within(dialog()).getByRole("button", { name: "Save changes" }));
    await vi.waitFor(() => expect(within(dialog()).getByRole("alert").textContent).toMatch(/could not be saved/));
  });
});

describe("a repeating series", () => {
  const seedSeries = (p: DataProvider) =>
    p.createEvent({ title: "Yoga", startTime: at(2026, 1, 2, 9), endTime: at(2026, 1, 2, 10), recurrence: "FREQ=WEEKLY", timezone: "Europe/Berlin" });

  it("saves a later occurrence's new time to the whole series", async () => {
    const r = await renderCalendar("/calendar?date=2026-01-14&view=month", seedSeries);
    // The fifth occurrence: 30 January.
    fireEvent.click(await vi.waitFor(() => within(dayCell("2026-01-30")).getByTestId("month-chip")));
    expect(within(dialog()).getByTestId("series-notice").textContent).toMatch(/every occurrence/);
    typeInto(timeBoxes()[0], "11:00");
    expect(timeBoxes()[1].value).toBe("12:00 PM");
    fireEvent.click(within(dialog()).getByRole("button", { name: "Save changes" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const [series] = await r.provider.getEvents();
    expect([series.startTime, series.endTime, series.recurrence]).toEqual([at(2026, 1, 2, 11), at(2026, 1, 2, 12), "FREQ=WEEKLY"]);
  });

  it("asks before deleting every occurrence: no keeps the series, yes deletes it", async () => {
    const r = await renderCalendar("/calendar?date=2026-01-14&view=month", seedSeries);
    const confirm = vi.fn(() => false);
    vi.stubGlobal("confirm", confirm);
    fireEvent.click(await vi.waitFor(() => within(dayCell("2026-01-16")).getByTestId("month-chip")));
    fireEvent.click(within(dialog()).getByRole("button", { name: "Delete event" }));
    await vi.waitFor(() => expect(confirm).toHaveBeenCalledTimes(1));
    expect(await r.provider.getEvents()).toHaveLength(1);
    expect(screen.getByRole("dialog")).toBeTruthy();
    confirm.mockReturnValue(true);
    fireEvent.click(within(dialog()).getByRole("button", { name: "Delete event" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await r.provider.getEvents()).toHaveLength(0);
    expect(document.querySelectorAll('[data-testid="month-chip"]')).toHaveLength(0);
  });
});

describe("week and day views", () => {
  it("does not draw the popover of a creation pending outside the shown week", async () => {
    await renderCalendar("/calendar?date=2026-02-11&view=week");
    const column = document.querySelector('[data-testid="week-column"][data-date="2026-02-11"]') as HTMLElement;
    fireEvent.click(column, { clientY: column.getBoundingClientRect().top + 300 });
    const popover = screen.getByTestId("week-popover");
    expect(timeBoxesIn(popover)).toEqual(["5:00 AM", "6:00 AM"]);
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(screen.queryByTestId("week-popover")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Previous" }));
    expect(screen.getByTestId("week-popover")).toBeTruthy();
  });

  it("moves a week's blocks in place to the next week, each opening its own occurrence", async () => {
    await renderCalendar("/calendar?date=2026-02-11&view=week", (p) =>
      p.createEvent({ title: "Standup", startTime: at(2026, 1, 7, 9), endTime: at(2026, 1, 7, 10), recurrence: "FREQ=WEEKLY" }),
    );
    const block = await vi.waitFor(() => screen.getByTestId("week-block"));
    expect(block.getAttribute("data-date")).toBe("2026-02-11");
    expect(block.getAttribute("data-event-id")).toMatch(/_occ_5$/);
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(screen.getByTestId("week-block")).toBe(block);
    expect(block.getAttribute("data-date")).toBe("2026-02-18");
    expect(block.getAttribute("data-event-id")).toMatch(/_occ_6$/);
    fireEvent.click(block);
    await vi.waitFor(() => expect(screen.getByTestId("edit-panel")).toBeTruthy());
    expect(screen.getByTestId("day-view").getAttribute("data-date")).toBe("2026-02-18");
  });

  // Series that keep their days, move by a day each week, come once a month, run over midnight, and a single event.
  const seedMixedWeeks = async (p: DataProvider) => {
    await p.createEvent({ title: "Daily", startTime: at(2025, 12, 1, 8), endTime: at(2025, 12, 1, 9), recurrence: "FREQ=DAILY" });
    await p.createEvent({ title: "Every third", startTime: at(2026, 1, 5, 10), endTime: at(2026, 1, 5, 11), recurrence: "FREQ=DAILY;INTERVAL=3" });
    await p.createEvent({ title: "Night", startTime: at(2026, 1, 6, 23), endTime: at(2026, 1, 7, 1), recurrence: "FREQ=WEEKLY;BYDAY=TU,FR" });
    await p.createEvent({ title: "Monthly", startTime: at(2025, 11, 20, 14), endTime: at(2025, 11, 20, 15, 30), recurrence: "FREQ=MONTHLY" });
    await p.createEvent({ title: "Once", startTime: at(2026, 2, 24, 9, 30), endTime: at(2026, 2, 24, 9, 40), location: "Room 1" });
  };
  const drawn = (testId: string) =>
    [...document.querySelectorAll(`[data-testid="${testId}"]`)].map((b) => {
      // Each render has its own store, with its own ids: compare the occurrence's step.
      const id = b.getAttribute("data-event-id") ?? "";
      return [id.includes("_occ_") ? id.slice(id.indexOf("_occ_")) : "first", b.getAttribute("data-date"), b.getAttribute("style"), b.textContent];
    });
  const summary = () => [...document.querySelectorAll('[data-testid="summary-event"]')].map((c) => c.textContent);

  it.each([
    ["week", "week-block", ["Next", "Next", "Previous"], "2026-02-18"],
    ["day", "day-block", ["Next", "Next", "Next", "Previous"], "2026-02-13"],
  ])("%s: paging there and back draws the blocks a fresh view of that page draws", async (view, testId, steps, lands) => {
    await renderCalendar(`/calendar?date=${lands}&view=${view}`, seedMixedWeeks);
    await vi.waitFor(() => expect(screen.getAllByTestId(testId).length).toBeGreaterThanOrEqual(3));
    const fresh = drawn(testId);
    const freshSummary = summary();
    document.body.innerHTML = "";

    const r = await renderCalendar(`/calendar?date=2026-02-11&view=${view}`, seedMixedWeeks);
    await vi.waitFor(() => expect(screen.getAllByTestId(testId).length).toBeGreaterThanOrEqual(2));
    for (const step of steps) fireEvent.click(screen.getByRole("button", { name: step }));
    await vi.waitFor(() => expect(r.search().get("date")).toBe(lands));
    expect(drawn(testId)).toEqual(fresh);
    expect(summary()).toEqual(freshSummary);
  });

  it("day: a block kept from day to day gains and loses its time and place lines as its height there allows", async () => {
    // 15 minutes on the first day, four hours on the second, a whole day on the third.
    const seed = (p: DataProvider) =>
      p.createEvent({ title: "Shift", startTime: at(2026, 2, 11, 23, 45), endTime: at(2026, 2, 13, 4), location: "Dock 4" });
    const shows = async (date: string) => {
      await renderCalendar(`/calendar?date=${date}&view=day`, seed);
      await vi.waitFor(() => screen.getByTestId("day-block"));
      const view = drawn("day-block");
      document.body.innerHTML = "";
      return view;
    };
    const fresh = { "2026-02-11": await shows("2026-02-11"), "2026-02-12": await shows("2026-02-12"), "2026-02-13": await shows("2026-02-13") };
    expect(fresh["2026-02-11"][0][3]).toBe("Shift");
    expect(fresh["2026-02-12"][0][3]).toMatch(/^Shift.+ – .+Dock 4$/);

    const r = await renderCalendar("/calendar?date=2026-02-11&view=day", seed);
    const block = await vi.waitFor(() => screen.getByTestId("day-block"));
    for (const [step, day] of [["Next", "2026-02-12"], ["Next", "2026-02-13"], ["Previous", "2026-02-12"], ["Previous", "2026-02-11"], ["Next", "2026-02-12"]] as const) {
      fireEvent.click(screen.getByRole("button", { name: step }));
      await vi.waitFor(() => expect(r.search().get("date")).toBe(day));
      expect(screen.getByTestId("day-block")).toBe(block);
      expect(drawn("day-block")).toEqual(fresh[day]);
    }
  });

  it("rings the blocks of the edited occurrence only, as pages and views change", async () => {
    await renderCalendar("/calendar?date=2026-02-11&view=day", async (p) => {
      await p.createEvent({ title: "Daily", startTime: at(2026, 2, 1, 9), endTime: at(2026, 2, 1, 10), recurrence: "FREQ=DAILY" });
      await p.createEvent({ title: "Night", startTime: at(2026, 2, 11, 22), endTime: at(2026, 2, 12, 2) });
    });
    const blocks = (testId: string) => [...document.querySelectorAll<HTMLElement>(`[data-testid="${testId}"]`)];
    const ringed = (testId: string) => blocks(testId).filter((b) => b.classList.contains("ring-2")).map((b) => [b.textContent?.slice(0, 5), b.getAttribute("data-date")]);
    const titled = (title: string) => blocks("day-block").find((b) => b.textContent?.startsWith(title));
    const page = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

    const daily = await vi.waitFor(() => titled("Daily")!);
    fireEvent.click(daily);
    await vi.waitFor(() => expect(screen.getByTestId("edit-panel")).toBeTruthy());
    expect(ringed("day-block")).toEqual([["Daily", "2026-02-11"]]);
    // The same block takes the next day's occurrence, which is not the one edited.
    page("Next");
    expect(titled("Daily")).toBe(daily);
    expect(ringed("day-block")).toEqual([]);
    page("Previous");
    expect(ringed("day-block")).toEqual([["Daily", "2026-02-11"]]);

    fireEvent.click(titled("Night")!);
    expect(ringed("day-block")).toEqual([["Night", "2026-02-11"]]);
    page("Next");
    expect(ringed("day-block")).toEqual([["Night", "2026-02-12"]]);
    page("Week");
    expect(ringed("week-block")).toEqual([
      ["Night", "2026-02-11"],
      ["Night", "2026-02-12"],
    ]);
  });

  it("deletes from the edit panel only after Confirm delete", async () => {
    const r = await renderCalendar("/calendar?date=2026-02-11&view=day", (p) =>
      p.createEvent({ title: "Review", startTime: at(2026, 2, 11, 14), endTime: at(2026, 2, 11, 15) }),
    );
    fireEvent.click(await vi.waitFor(() => screen.getByTestId("day-block")));
    fireEvent.click(screen.getByRole("button", { name: /Delete event/ }));
    fireEvent.click(within(screen.getByTestId("edit-panel")).getAllByRole("button", { name: "Cancel" })[1]);
    expect(await r.provider.getEvents()).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: /Delete event/ }));
    fireEvent.click(screen.getByRole("button", { name: "Confirm delete" }));
    await vi.waitFor(() => expect(screen.getByTestId("day-summary")).toBeTruthy());
    expect(await r.provider.getEvents()).toHaveLength(0);
  });

  it("keeps the end day of a night event saved unchanged", async () => {
    const r = await renderCalendar("/calendar?date=2026-02-11&view=day", (p) =>
      p.createEvent({ title: "Night", startTime: at(2026, 2, 11, 22), endTime: at(2026, 2, 12, 2) }),
    );
    fireEvent.click(await vi.waitFor(() => screen.getByTestId("day-block")));
    fireEvent.click(screen.getByRole("button", { name: "Save changes" }));
    await vi.waitFor(() => expect(screen.getByTestId("day-summary")).toBeTruthy());
    const [night] = await r.provider.getEvents();
    expect([night.startTime, night.endTime]).toEqual([at(2026, 2, 11, 22), at(2026, 2, 12, 2)]);
  });
});

function timeBoxesIn(el: HTMLElement) {
  return within(el)
    .getAllByTestId("time-picker")
    .map((b) => (b.querySelector("input") as HTMLInputElement).value);
}

describe("the compact layout", () => {
  it("creates from the agenda and a slot in the dialog, and opens an agenda row for editing", async () => {
    vi.stubGlobal("innerWidth", 500);
    const r = await renderCalendar("/calendar?date=2026-03-10&view=month", (p) =>
      p.createEvent({ title: "Swim", startTime: at(2026, 3, 12, 7), endTime: at(2026, 3, 12, 8) }),
    );
    expect(document.querySelectorAll('[data-testid="compact-day"]')).toHaveLength(42);
    const day = document.querySelector('[data-testid="compact-day"][data-date="2026-03-12"]') as HTMLElement;
    fireEvent.click(day);
    fireEvent.click(await vi.waitFor(() => within(screen.getByTestId("compact-agenda")).getByTestId("agenda-event")));
    expect(within(dialog()).getByRole("heading").textContent).toBe("Edit Event");
    fireEvent.click(within(dialog()).getByRole("button", { name: "Cancel" }));

    fireEvent.click(within(screen.getByTestId("compact-agenda")).getByRole("button", { name: "+ Event" }));
    expect(timeBoxes().map((b) => b.value)).toEqual(["9:00 AM", "10:00 AM"]);
    fireEvent.input(within(dialog()).getByLabelText("Event title"), { target: { value: "Call" } });
    fireEvent.click(within(dialog()).getByRole("button", { name: "Create" }));
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect((await r.provider.getEvents()).map((e) => e.title)).toEqual(["Swim", "Call"]);

    // The "+ Event" moved to the timeline; its first slot starts at midnight.
    fireEvent.click(screen.getAllByTestId("timeline-slot")[0]);
    expect(timeBoxes().map((b) => b.value)).toEqual(["12:00 AM", "1:00 AM"]);
    expect(within(dialog()).getByLabelText<HTMLInputElement>("Event title").value).toBe("");
  });
});

describe("reading the shown months", () => {
  // The day of every note count in the month grid, with the count.
  const noteCounts = () =>
    Object.fromEntries(
      [...document.querySelectorAll('[data-testid="note-count"]')].map((el) => [el.closest('[data-testid="month-day"]')!.getAttribute("data-date"), el.textContent]),
    );
  const next = () => fireEvent.click(screen.getByRole("button", { name: "Next" }));
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("counts the month's own notes and tasks, read for the months around it only, and reads no note whole", async () => {
    const spies: Record<string, ReturnType<typeof vi.spyOn>> = {};
    await renderCalendar("/calendar?date=2026-02-14&view=month", async (p) => {
      await p.addMissing({
        notes: [
          noteAt("morning", at(2026, 2, 10, 9)),
          noteAt("late", at(2026, 2, 10, 23, 59, 59)),
          noteAt("journal", at(2025, 6, 1, 9), "2026-02-12"),
          noteAt("before the grid", at(2026, 1, 27, 12)),
          noteAt("far away", at(2025, 6, 1, 9)),
        ],
        tasks: [taskDue("open", at(2026, 2, 10, 8)), taskDue("done", at(2026, 2, 10, 9), true)],
      });
      spies.getNotes = vi.spyOn(p, "getNotes");
      spies.getTasks = vi.spyOn(p, "getTasks");
      spies.window = vi.spyOn(p, "countNotesOnDays");
      spies.listed = vi.spyOn(p, "getNotesOnDays");
    });
    await vi.waitFor(() => expect(noteCounts()).toEqual({ "2026-01-27": "1", "2026-02-10": "2", "2026-02-12": "1" }));
    expect(within(dayCell("2026-02-10")).getByTestId("task-count").textContent).toBe("1");
    expect(spies.window).toHaveBeenCalledWith("2026-01-01", "2026-03-31");
    expect(spies.listed).not.toHaveBeenCalled();
    expect(spies.getNotes).not.toHaveBeenCalled();
    expect(spies.getTasks).not.toHaveBeenCalled();
  });

  it("reads the notes and tasks of a month it steps to", async () => {
    await renderCalendar("/calendar?date=2026-02-14&view=month", (p) =>
      p.addMissing({ notes: [noteAt("in May", at(2026, 5, 20, 12))], tasks: [taskDue("due in May", at(2026, 5, 21, 12))] }),
    );
    for (let i = 0; i < 3; i++) next();
    await vi.waitFor(() => expect(noteCounts()).toEqual({ "2026-05-20": "1" }));
    expect(within(dayCell("2026-05-21")).getByTestId("task-count").textContent).toBe("1");
  });

  it("drops the answer for a month left before it came", async () => {
    let releaseStale!: () => void;
    let read!: ReturnType<typeof vi.spyOn>;
    await renderCalendar("/calendar?date=2026-02-14&view=month", async (p) => {
      await p.addMissing({ notes: [noteAt("March", at(2026, 3, 10, 12))] });
      read = vi.spyOn(p, "countNotesOnDays").mockImplementationOnce(async () => {
        await new Promise<void>((resolve) => (releaseStale = resolve));
        return new Map([["2026-03-20", 1]]);
      });
    });
    await vi.waitFor(() => expect(read).toHaveBeenCalledTimes(1));
    next();
    await vi.waitFor(() => expect(noteCounts()).toEqual({ "2026-03-10": "1" }));
    releaseStale();
    await settle();
    expect(noteCounts()).toEqual({ "2026-03-10": "1" });
  });

  // The titles of the notes the day summary lists, and of those each day of the week's all-day row shows.
  const summaryNotes = () => [...screen.getByTestId("day-summary").querySelector("section")!.querySelectorAll("button .truncate")].map((t) => t.textContent);
  const weekNotes = () => screen.getAllByTestId("week-allday-cell").map((cell) => [...cell.querySelectorAll("button[title]")].map((b) => b.getAttribute("title")));
  const seedDays = (p: DataProvider) =>
    p.addMissing({
      notes: [
        noteAt("Fri", at(2026, 2, 13, 9)),
        noteAt("Sat", at(2026, 2, 14, 9)),
        noteAt("Sat journal", at(2026, 1, 3, 9), "2026-02-14"),
        noteAt("Mon", at(2026, 2, 16, 10)),
        noteAt("Sun", at(2026, 2, 22, 23, 59, 59)),
      ],
    });

  it("lists the shown day's and the shown week's notes, read for those days alone, again after paging", async () => {
    let listed!: ReturnType<typeof vi.spyOn>;
    await renderCalendar("/calendar?date=2026-02-14&view=day", async (p) => {
      await seedDays(p);
      listed = vi.spyOn(p, "getNotesOnDays");
    });
    await vi.waitFor(() => expect(summaryNotes()).toEqual(["Sat", "Sat journal"]));
    next();
    await vi.waitFor(() => expect(screen.getByTestId("day-summary").textContent).toContain("No notes for this day."));
    next();
    await vi.waitFor(() => expect(summaryNotes()).toEqual(["Mon"]));
    expect(listed.mock.calls).toEqual([["2026-02-14", "2026-02-14"], ["2026-02-15", "2026-02-15"], ["2026-02-16", "2026-02-16"]]);

    fireEvent.click(screen.getByRole("button", { name: "Week" }));
    await vi.waitFor(() => expect(weekNotes()).toEqual([["Mon"], [], [], [], [], [], ["Sun"]]));
    fireEvent.click(screen.getByRole("button", { name: "Previous" }));
    await vi.waitFor(() => expect(weekNotes()).toEqual([[], [], [], [], ["Fri"], ["Sat", "Sat journal"], []]));
    expect(listed.mock.calls.slice(3)).toEqual([["2026-02-16", "2026-02-22"], ["2026-02-09", "2026-02-15"]]);
  });

  it("keeps the week's all-day row while the next week's notes are being read", async () => {
    let release!: () => void;
    let read!: ReturnType<typeof vi.spyOn>;
    await renderCalendar("/calendar?date=2026-02-14&view=week", async (p) => {
      await seedDays(p);
      const original = p.getNotesOnDays.bind(p);
      read = vi.spyOn(p, "getNotesOnDays");
      read.mockImplementationOnce(original).mockImplementationOnce(async (first: string, last: string) => {
        await new Promise<void>((resolve) => (release = resolve));
        return original(first, last);
      });
    });
    await vi.waitFor(() => expect(weekNotes()[5]).toEqual(["Sat", "Sat journal"]));
    next();
    await vi.waitFor(() => expect(read).toHaveBeenCalledTimes(2));
    expect(weekNotes()).toEqual([[], [], [], [], [], [], []]);
    release();
    await vi.waitFor(() => expect(weekNotes()).toEqual([["Mon"], [], [], [], [], [], ["Sun"]]));
  });

  it("drops the notes of a day left before they came", async () => {
    let releaseStale!: () => void;
    let read!: ReturnType<typeof vi.spyOn>;
    await renderCalendar("/calendar?date=2026-02-14&view=day", async (p) => {
      await seedDays(p);
      read = vi.spyOn(p, "getNotesOnDays").mockImplementationOnce(async () => {
        await new Promise<void>((resolve) => (releaseStale = resolve));
        return [noteAt("stale", at(2026, 2, 16, 12))];
      });
    });
    await vi.waitFor(() => expect(read).toHaveBeenCalledTimes(1));
    next();
    next();
    await vi.waitFor(() => expect(summaryNotes()).toEqual(["Mon"]));
    releaseStale();
    await settle();
    expect(summaryNotes()).toEqual(["Mon"]);
  });

  it("compact: dots the days from the counts and reads the notes of the agenda's day alone", async () => {
    vi.stubGlobal("innerWidth", 500);
    let listed!: ReturnType<typeof vi.spyOn>;
    await renderCalendar("/calendar?date=2026-02-10&view=month", async (p) => {
      await seedDays(p);
      listed = vi.spyOn(p, "getNotesOnDays");
    });
    const dots = (key: string) => document.querySelectorAll(`[data-testid="compact-day"][data-date="${key}"] [data-testid="compact-dot"]`).length;
    await vi.waitFor(() => expect(["2026-02-13", "2026-02-14", "2026-02-15"].map(dots)).toEqual([1, 1, 0]));
    expect(listed).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector('[data-testid="compact-day"][data-date="2026-02-14"]')!);
    await vi.waitFor(() => expect(screen.getByTestId("compact-agenda").textContent).toContain("Sat journal"));
    expect(screen.getByTestId("compact-agenda").textContent).not.toContain("Fri");
    expect(listed.mock.calls).toEqual([["2026-02-14", "2026-02-14"]]);
  });

  it("keeps a task ticked off while the read of another month was under way", async () => {
    let releaseStale!: () => void;
    let readBefore!: Promise<unknown>;
    let read!: ReturnType<typeof vi.spyOn>;
    await renderCalendar("/calendar?date=2026-03-01&view=day", async (p) => {
      await p.addMissing({ tasks: [taskDue("Pay rent", at(2026, 2, 28, 9))] });
      const original = p.getTasksDueBetween.bind(p);
      read = vi.spyOn(p, "getTasksDueBetween");
      read.mockImplementationOnce(original).mockImplementationOnce((from: Date, to: Date) => {
        // February's read sees the task open, and answers after the tick below.
        readBefore = original(from, to);
        return readBefore.then((tasks) => new Promise((resolve) => (releaseStale = () => resolve(tasks))));
      });
    });
    await vi.waitFor(() => expect(read).toHaveBeenCalledTimes(1));
    fireEvent.click(screen.getByRole("button", { name: "Previous" }));
    await vi.waitFor(() => expect(read).toHaveBeenCalledTimes(2));
    await readBefore;
    const summary = () => within(screen.getByTestId("day-summary"));
    fireEvent.click(summary().getByRole("button", { name: /^Mark .+ as done$/ }));
    await vi.waitFor(() => expect(summary().getByRole("button", { name: /^Mark .+ as not done$/ })).toBeTruthy());
    await vi.waitFor(() => expect(read).toHaveBeenCalledTimes(3));
    releaseStale();
    await settle();
    expect(summary().getByRole("button", { name: /^Mark .+ as not done$/ })).toBeTruthy();
  });
});
