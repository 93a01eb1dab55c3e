import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { createSignal, Show } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toDateKey } from "../../core/ids";
import { DatePicker, TYPED_DATE_SETTLE_MS } from "./DatePicker";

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
        label="Due date"
        value={value()}
        quickPicks={quickPicks}
        onChange={(d) => {
          changes.push(d);
          setValue(d);
        }}
      />
    </div>
  ));
  return { changes, rowClicks, value, setValue };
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

  it("keeps the platform's own picker shut: Space in the box opens the popup, clicks and Enter open nothing else", () => {
    const { changes } = renderField(null);
    const enter = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    box().dispatchEvent(enter);
    box().dispatchEvent(click);
    expect([enter.defaultPrevented, click.defaultPrevented]).toEqual([true, true]);
    expect(popup()).toBeNull();
    const space = new KeyboardEvent("keydown", { key: " ", bubbles: true, cancelable: true });
    box().dispatchEvent(space);
    expect(space.defaultPrevented).toBe(true);
    expect(monthTitle()).toBe("March 2026");
    fireEvent.click(day("2026-03-20"));
    expect(changes).toEqual([new Date(2026, 2, 20)]);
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
        <DatePicker label="Due date" value={null} onChange={() => {}} />
      </Show>
    ));
    openPopup();
    expect(popup()).not.toBeNull();
    setShown(false);
    expect(popup()).toBeNull();
  });

  type Edit = [event: "input" | "change" | "keyup", text: string, halfTyped: boolean];
  const edit = ([event, text, halfTyped]: Edit) => {
    Object.defineProperty(box(), "validity", { configurable: true, value: { badInput: halfTyped } });
    box().value = text;
    if (event === "input") fireEvent.input(box());
    else if (event === "change") fireEvent.change(box());
    else fireEvent.keyUp(box(), { key: "Backspace" });
  };
  const shown = (changes: (Date | null)[]) => changes.map((d) => (d ? `${toDateKey(d)} ${d.getHours()}:${d.getMinutes()}` : d));

  // Each edit a moment after the last; then the box is left alone, or left.
  it.each([
    ["a keyboard clear ending in a change only (Chromium)", [["input", "", true], ["input", "", true], ["change", "", false]], [null]],
    ["a keyboard clear ending in an input", [["input", "", true], ["input", "", false]], [null]],
    ["a keyboard clear whose last deletion sends no event (Chromium)", [["input", "", true], ["change", "", true], ["keyup", "", true], ["keyup", "", false]], [null]],
    ["a half-deleted date", [["input", "", true]], []],
    ["a date typed over the value, through a complete but unfinished day", [["input", "2028-02-02", false], ["input", "2028-02-29", false]], ["2028-02-29 0:0"]],
    ["the same date reported by input and change", [["input", "2026-04-02", false], ["change", "2026-04-02", false]], ["2026-04-02 0:0"]],
    ["a date typed back to the value", [["input", "2026-04-05", false], ["input", "2026-03-05", false]], []],
    ["a complete date then half deleted", [["input", "2026-04-02", false], ["input", "", true]], []],
  ] as [string, Edit[], (string | null)[]][])("reports %s once it is stable", (_name, edits, reported) => {
    for (const leave of ["blur", "settle"] as const) {
      cleanup();
      vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
      vi.setSystemTime(NOW);
      const { changes } = renderField(new Date(2026, 2, 5));
      for (const e of edits) {
        edit(e);
        vi.advanceTimersByTime(TYPED_DATE_SETTLE_MS / 4);
        expect(changes).toEqual([]);
      }
      if (leave === "blur") fireEvent.blur(box());
      else vi.advanceTimersByTime(TYPED_DATE_SETTLE_MS);
      expect(shown(changes), leave).toEqual(reported);
    }
  });

  it("keeps what is being typed when its owner hands it the same day again, and shows another day at once", () => {
    const { setValue } = renderField(new Date(2026, 2, 5));
    edit(["input", "2026-04-02", false]);
    // A store's fresh copy of the task, say: the same day as another Date.
    setValue(new Date(2026, 2, 5, 0, 0, 0));
    expect(box().value).toBe("2026-04-02");
    setValue(new Date(2026, 5, 1));
    expect(box().value).toBe("2026-06-01");
  });

  it("a pick from the popup cancels a typed date not yet reported", () => {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
    vi.setSystemTime(NOW);
    const { changes } = renderField(new Date(2026, 2, 5));
    edit(["input", "2026-04-02", false]);
    openPopup();
    fireEvent.click(day("2026-03-20"));
    vi.advanceTimersByTime(2 * TYPED_DATE_SETTLE_MS);
    fireEvent.blur(box());
    expect(shown(changes)).toEqual(["2026-03-20 0:0"]);
  });
});
