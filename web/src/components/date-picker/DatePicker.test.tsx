import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { createSignal, Show } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toDateKey } from "../../core/ids";
import { DatePicker } from "./DatePicker";

// Wednesday 11 March 2026, mid-afternoon local time.
const NOW = new Date(2026, 2, 11, 15, 20, 0);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const popup = () => document.querySelector<HTMLElement>("[data-date-popup]");
const box = () => document.querySelector('input[type="date"]') as HTMLInputElement;
const openPopup = () => fireEvent.click(screen.getByTitle("Pick date"));
const monthTitle = () => popup()!.querySelector("[data-month-title]")!.textContent;
const day = (key: string) => popup()!.querySelector(`[data-day="${key}"]`) as HTMLElement;

/** A field whose owner keeps the value, inside a clickable row, with every change recorded. */
function renderField(initial: Date | null, quickPicks?: boolean) {
  const changes: (Date | null)[] = [];
  const rowClicks = vi.fn();
  const [value, setValue] = createSignal<Date | null>(initial);
  render(() => (
    <div data-testid="row" onClick={rowClicks}>
      <DatePicker
        value={value()}
        quickPicks={quickPicks}
        onChange={(d) => {
          changes.push(d);
          setValue(d);
        }}
      />
    </div>
  ));
  return { changes, rowClicks, value };
}

describe("DatePicker", () => {
  it("shows its value as a day key and opens on the value's month, the selected day filled", () => {
    renderField(new Date(2025, 10, 20, 18, 45));
    expect(box().value).toBe("2025-11-20");
    openPopup();
    expect(monthTitle()).toBe("November 2025");
    expect(popup()!.parentElement!.parentElement).toBe(document.body);
    expect(popup()!.style.zIndex).toBe("9999");
    expect(popup()!.querySelectorAll("[data-selected]")).toHaveLength(1);
    expect(day("2025-11-20").hasAttribute("data-selected")).toBe(true);
    expect(popup()!.querySelectorAll("[data-today]")).toHaveLength(0);
    const headings = [...popup()!.querySelectorAll(".grid > span")].slice(0, 7).map((s) => s.textContent);
    expect(headings).toEqual(["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]);
  });

  it("without a value opens on the current month and marks only today", () => {
    renderField(null);
    expect(box().value).toBe("");
    openPopup();
    expect(monthTitle()).toBe("March 2026");
    expect(popup()!.querySelectorAll("[data-selected]")).toHaveLength(0);
    expect([...popup()!.querySelectorAll("[data-today]")].map((d) => d.getAttribute("data-day"))).toEqual(["2026-03-11"]);
  });

  it("moves between months across the year's end and starts again from the value at each opening", () => {
    renderField(new Date(2026, 0, 15));
    openPopup();
    fireEvent.click(screen.getByTitle("Previous month"));
    expect(monthTitle()).toBe("December 2025");
    fireEvent.click(screen.getByTitle("Next month"));
    fireEvent.click(screen.getByTitle("Next month"));
    expect(monthTitle()).toBe("February 2026");
    openPopup();
    expect(popup()).toBeNull();
    openPopup();
    expect(monthTitle()).toBe("January 2026");
  });

  it("a day gives that day at local midnight, closes, and the click does not reach the row", () => {
    const { changes, rowClicks } = renderField(null);
    openPopup();
    fireEvent.click(day("2026-03-24"));
    expect(changes).toHaveLength(1);
    expect(toDateKey(changes[0])).toBe("2026-03-24");
    expect(changes[0]!.getHours()).toBe(0);
    expect(popup()).toBeNull();
    expect(box().value).toBe("2026-03-24");
    expect(rowClicks).not.toHaveBeenCalled();
  });

  it.each([
    ["Today", "2026-03-11"],
    ["Tomorrow", "2026-03-12"],
    ["Next Mon", "2026-03-16"],
  ])("the quick pick %s keeps the time of day", (label, key) => {
    const { changes, rowClicks } = renderField(null);
    openPopup();
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(changes.map(toDateKey)).toEqual([key]);
    expect([changes[0]!.getHours(), changes[0]!.getMinutes()]).toEqual([15, 20]);
    expect(popup()).toBeNull();
    expect(rowClicks).not.toHaveBeenCalled();
  });

  it("hides the quick picks when asked", () => {
    renderField(null, false);
    openPopup();
    expect(screen.queryByRole("button", { name: "Tomorrow" })).toBeNull();
  });

  it("closes on a press outside, not on one inside the popup or the field", () => {
    const { changes } = renderField(null);
    openPopup();
    fireEvent.mouseDown(popup()!);
    fireEvent.mouseDown(box());
    expect(popup()).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(popup()).toBeNull();
    expect(changes).toEqual([]);
  });

  it("takes its popup away with it", () => {
    const [shown, setShown] = createSignal(true);
    render(() => (
      <Show when={shown()}>
        <DatePicker value={null} onChange={() => {}} />
      </Show>
    ));
    openPopup();
    expect(popup()).not.toBeNull();
    setShown(false);
    expect(popup()).toBeNull();
  });

  it("the text box reports only a complete date or a deliberate clear", () => {
    const { changes } = renderField(new Date(2026, 2, 5));
    const type = (text: string, halfTyped: boolean) => {
      Object.defineProperty(box(), "validity", { configurable: true, value: { badInput: halfTyped } });
      fireEvent.input(box(), { target: { value: text } });
    };
    type("", true); // a segment deleted: the box holds a partial date
    expect(changes).toEqual([]);
    type("2026-04-02", false);
    type("", false);
    expect(changes.map((d) => (d ? `${toDateKey(d)} ${d.getHours()}:${d.getMinutes()}` : d))).toEqual([
      "2026-04-02 0:0",
      null,
    ]);
  });
});
