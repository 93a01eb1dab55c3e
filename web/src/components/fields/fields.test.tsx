import { fireEvent, render, screen } from "@solidjs/testing-library";
import { createEffect, createSignal } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import { NumberStepper } from "./NumberStepper";
import { TimePicker, timeListPlacement, timeListScroll } from "./TimePicker";

afterEach(() => {
  document.body.innerHTML = "";
});

function renderTime(initial: { hour: number; minute: number }, format = "12h") {
  const [hour, setHour] = createSignal(initial.hour);
  const [minute, setMinute] = createSignal(initial.minute);
  const calls: string[] = [];
  render(() => (
    <TimePicker
      label="Start time"
      hour={hour()}
      minute={minute()}
      format={format}
      onChangeHour={(h) => {
        calls.push(`h${h}`);
        setHour(h);
      }}
      onChangeMinute={(m) => {
        calls.push(`m${m}`);
        setMinute(m);
      }}
    />
  ));
  const input = screen.getByRole<HTMLInputElement>("textbox");
  return { input, hour, minute, calls };
}

function typeAndLeave(input: HTMLInputElement, text: string) {
  fireEvent.focus(input);
  fireEvent.input(input, { target: { value: text } });
  fireEvent.blur(input);
}

describe("TimePicker", () => {
  it("shows midnight in both dials, and the list's first row follows the format", async () => {
    const { input } = renderTime({ hour: 0, minute: 0 }, "24h");
    expect(input.value).toBe("00:00");
    fireEvent.focus(input);
    const rows = await screen.findAllByRole("option");
    expect(rows).toHaveLength(48);
    expect(rows[0].textContent).toBe("00:00");
    expect(rows[0].getAttribute("aria-selected")).toBe("true");
    document.body.innerHTML = "";
    expect(renderTime({ hour: 0, minute: 0 }).input.value).toBe("12:00 AM");
  });

  it.each([
    ["12:15 PM", 12, 15, "12:15 PM"],
    ["12:15 AM", 0, 15, "12:15 AM"],
    ["830", 8, 30, "8:30 AM"],
    ["0 PM", 9, 0, "9:00 AM"],
    ["99", 9, 0, "9:00 AM"],
  ])("typing %j commits %i:%i", (typed, hour, minute, shown) => {
    const t = renderTime({ hour: 9, minute: 0 });
    typeAndLeave(t.input, typed);
    expect([t.hour(), t.minute()]).toEqual([hour, minute]);
    expect(t.input.value).toBe(shown);
  });

  it("reports hour then minute as one change", () => {
    const [hour, setHour] = createSignal(10);
    const [minute, setMinute] = createSignal(0);
    const seen: string[] = [];
    render(() => {
      createEffect(() => seen.push(`${hour()}:${minute()}`));
      return <TimePicker label="Start time" hour={hour()} minute={minute()} onChangeHour={setHour} onChangeMinute={setMinute} format="24h" />;
    });
    typeAndLeave(screen.getByRole<HTMLInputElement>("textbox"), "9:30");
    // An observer never sees 9:00, the half-applied value.
    expect(seen).toEqual(["10:0", "9:30"]);
  });

  it("Escape puts the value back; a slot click sets it and closes the list", async () => {
    const t = renderTime({ hour: 14, minute: 45 }, "24h");
    fireEvent.focus(t.input);
    fireEvent.input(t.input, { target: { value: "3" } });
    fireEvent.keyDown(t.input, { key: "Escape" });
    fireEvent.blur(t.input);
    expect(t.input.value).toBe("14:45");
    expect([t.hour(), t.minute()]).toEqual([14, 45]);

    fireEvent.click(screen.getByRole("button", { name: "Show times" }));
    const rows = await screen.findAllByRole("option");
    fireEvent.click(rows[3]);
    expect([t.hour(), t.minute()]).toEqual([1, 30]);
    expect(t.calls.slice(-2)).toEqual(["h1", "m30"]);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("closes the list on a press outside, not on one inside", async () => {
    const t = renderTime({ hour: 9, minute: 0 });
    fireEvent.focus(t.input);
    const list = await screen.findByRole("listbox");
    fireEvent.mouseDown(list);
    expect(screen.queryByRole("listbox")).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("places and scrolls the list", () => {
    expect(timeListPlacement({ bottom: 100, left: 20, width: 68 })).toEqual({ top: 104, left: 20, width: 90 });
    expect(timeListPlacement({ bottom: 0, left: 0, width: 200 }).width).toBe(120);
    expect(timeListScroll({ hour: 14, minute: 45 }, 28)).toBe(28 * 28 - 60);
    expect(timeListScroll({ hour: 0, minute: 30 }, 28)).toBe(0);
    expect(timeListScroll({ hour: 1, minute: 0 }, 22)).toBe(0);
  });
});

describe("NumberStepper", () => {
  function renderStepper(initial: number) {
    const [value, setValue] = createSignal(initial);
    const onChange = vi.fn((v: number) => setValue(v));
    render(() => <NumberStepper value={value()} onChange={onChange} min={1} max={99} />);
    return { value, onChange, input: screen.getByRole<HTMLInputElement>("textbox") };
  }

  it("disables plus at the maximum and minus at the minimum", () => {
    renderStepper(99);
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Increase" }).disabled).toBe(true);
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Decrease" }).disabled).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Decrease" }));
    expect(screen.getByRole("textbox")).toHaveProperty("value", "98");
  });

  it.each([
    ["250", 99],
    ["0", 1],
    ["42abc", 42],
    ["abc", 50],
  ])("typing %j and leaving gives %i", (typed, expected) => {
    const s = renderStepper(50);
    typeAndLeave(s.input, typed);
    expect(s.value()).toBe(expected);
    expect(s.input.value).toBe(String(expected));
  });

  it("Arrow Up at the maximum reports the maximum again; Arrow Down steps", () => {
    const s = renderStepper(99);
    fireEvent.focus(s.input);
    fireEvent.keyDown(s.input, { key: "ArrowUp" });
    expect(s.onChange).toHaveBeenLastCalledWith(99);
    fireEvent.keyDown(s.input, { key: "ArrowDown" });
    expect(s.onChange).toHaveBeenLastCalledWith(98);
    expect(s.input.value).toBe("98");
  });

  it("keeps its clicks to itself", () => {
    const outer = vi.fn();
    render(() => (
      <div onClick={outer}>
        <NumberStepper value={3} onChange={() => {}} />
      </div>
    ));
    fireEvent.click(screen.getByRole("button", { name: "Increase" }));
    expect(outer).not.toHaveBeenCalled();
  });
});
