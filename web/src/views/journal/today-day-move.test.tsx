// Today left open over midnight: the view moves to the new day once the text typed on the
// old day is written, never while it is not; a page with a `date` parameter keeps its day.
import { screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { toDateKey } from "../../core/ids";
import { renderToday, typeInto, type RenderedToday } from "./journal-test-kit";
import { selectDay } from "./today-date";

const journalNotes = async (p: DataProvider) => (await p.getNotes()).filter((n) => n.dailyDate !== null);
const header = () => screen.getByTestId("today-date").textContent;

let mounted: RenderedToday | undefined;
beforeEach(() => localStorage.clear());
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** The clock of the test, at `start`, running on with real time and moved on by the test. */
function clockAt(start: Date) {
  vi.useFakeTimers({ now: start, toFake: ["Date", "setTimeout", "clearTimeout"], shouldAdvanceTime: true });
}

// Each evening is 10 s before midnight; the second is a spring-forward night in Europe and
// America (the day after is 23 h long) and the third a fall-back one.
describe.each([
  ["an ordinary night", new Date(2026, 4, 12, 23, 59, 50)],
  ["the last night of March 2026", new Date(2026, 2, 28, 23, 59, 50)],
  ["the last night of October 2026", new Date(2026, 9, 24, 23, 59, 50)],
])("Today over %s", (_night, evening) => {
  const oldDay = toDateKey(evening);
  const nextDay = toDateKey(new Date(evening.getFullYear(), evening.getMonth(), evening.getDate() + 1));

  it("writes the text typed just before midnight to the old day's entry, then shows the new day's", async () => {
    clockAt(evening);
    mounted = await renderToday("/today");
    const { provider, editor } = mounted;
    await waitFor(async () => expect((await journalNotes(provider)).map((n) => n.dailyDate)).toEqual([oldDay]));
    expect(header()).toBe(selectDay(oldDay).longForm);
    // Typing goes on over midnight: the last words are typed a moment before it.
    typeInto(editor(), "\nlate thoughts");
    await vi.advanceTimersByTimeAsync(9_700);
    typeInto(editor(), " and the last words");
    await vi.advanceTimersByTimeAsync(400);

    await waitFor(() => expect(header()).toBe(selectDay(nextDay).longForm));
    const notes = await journalNotes(provider);
    const old = notes.find((n) => n.dailyDate === oldDay)!;
    const next = notes.find((n) => n.dailyDate === nextDay)!;
    expect(old.content).toMatch(/\nlate thoughts and the last words$/);
    expect(next.content).not.toMatch(/late thoughts/);
    await waitFor(() => expect(editor().state.doc.toString()).toBe(next.content));
    expect(screen.getByRole("button", { name: "Add task for today" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Back to Today" })).toBeNull();
  });

  it("stays on the old day while the store refuses its text, and moves once it is written", async () => {
    clockAt(evening);
    mounted = await renderToday("/today");
    const { provider, editor } = mounted;
    await waitFor(async () => expect(await journalNotes(provider)).toHaveLength(1));
    const update = provider.updateNote.bind(provider);
    let refuse = true;
    vi.spyOn(provider, "updateNote").mockImplementation((...args) => (refuse ? Promise.reject(new Error("disk full")) : update(...args)));
    typeInto(editor(), "\nnot yet written");
    await vi.advanceTimersByTimeAsync(15_000);
    expect(header()).toBe(selectDay(oldDay).longForm);
    expect(editor().state.doc.toString()).toMatch(/not yet written$/);
    expect((await journalNotes(provider)).map((n) => n.dailyDate)).toEqual([oldDay]);

    refuse = false;
    await vi.advanceTimersByTimeAsync(6_000);
    await waitFor(() => expect(header()).toBe(selectDay(nextDay).longForm));
    const old = (await journalNotes(provider)).find((n) => n.dailyDate === oldDay)!;
    expect(old.content).toMatch(/\nnot yet written$/);
  });

  it("keeps the day of a `date` parameter, which is no longer today after midnight", async () => {
    clockAt(evening);
    mounted = await renderToday(`/today?date=${oldDay}`);
    await waitFor(async () => expect(await journalNotes(mounted!.provider)).toHaveLength(1));
    expect(screen.getByRole("button", { name: "Add task for today" })).toBeTruthy();
    await vi.advanceTimersByTimeAsync(11_000);
    await waitFor(() => expect(screen.getByRole("button", { name: "Back to Today" })).toBeTruthy());
    expect(header()).toBe(selectDay(oldDay).longForm);
    expect(screen.queryByRole("button", { name: "Add task for today" })).toBeNull();
    expect((await journalNotes(mounted.provider)).map((n) => n.dailyDate)).toEqual([oldDay]);
  });
});

describe("Today shown again on a later day", () => {
  it("moves when the page becomes visible, without waiting for a timer", async () => {
    const evening = new Date(2026, 4, 12, 22, 0);
    clockAt(evening);
    mounted = await renderToday("/");
    await waitFor(async () => expect(await journalNotes(mounted!.provider)).toHaveLength(1));
    // The computer slept through two nights: its clock jumps, no timer of the page ran.
    vi.setSystemTime(new Date(2026, 4, 14, 8, 0));
    document.dispatchEvent(new Event("visibilitychange"));
    await waitFor(() => expect(header()).toBe(selectDay("2026-05-14").longForm));
    await waitFor(async () => expect((await journalNotes(mounted!.provider)).map((n) => n.dailyDate).sort()).toEqual(["2026-05-12", "2026-05-14"]));
  });
});
