import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { Select, type SelectProps } from "./Select";
import type { SelectOption } from "./select-options";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const FRUIT: SelectOption[] = [
  { value: "a", label: "Apple" },
  { value: "b", label: "Banana", searchTerms: ["yellow"] },
  { value: "c", label: "Cherry" },
];

function renderSelect(overrides: Partial<SelectProps> = {}) {
  const onChange = vi.fn();
  const [value, setValue] = createSignal(overrides.value ?? "a");
  render(() => (
    <Select
      options={FRUIT}
      {...overrides}
      value={value()}
      onChange={(v) => {
        onChange(v);
        setValue(v);
      }}
    />
  ));
  const button = screen.getByRole("button", { expanded: false });
  return { onChange, button };
}

const list = () => screen.queryByTestId("select-list");
const items = () => screen.getAllByRole("option");
const highlighted = () => items().findIndex((i) => i.getAttribute("data-highlighted") === "true");
const key = (target: Element, k: string) => fireEvent.keyDown(target, { key: k });

describe("Select", () => {
  it.each([
    ["a matching value", { value: "b" }, "Banana"],
    ["no match and a placeholder", { value: "zzz", placeholder: "Pick one" }, "Pick one"],
    ["no match and no placeholder", { value: "zzz" }, "Select..."],
  ])("shows %s", (_name, props, text) => {
    const { button } = renderSelect(props);
    expect(button.textContent).toBe(text);
  });

  it("opens without a highlight; Enter then chooses nothing; typing highlights the first match and Enter chooses it", async () => {
    const { button, onChange } = renderSelect({ searchable: true });
    fireEvent.click(button);
    expect(highlighted()).toBe(-1);
    const field = screen.getByPlaceholderText("Type to filter...");
    await waitFor(() => expect(document.activeElement).toBe(field));

    key(field, "Enter");
    expect(onChange).not.toHaveBeenCalled();
    expect(list()).not.toBeNull();

    fireEvent.input(field, { target: { value: "YEL" } });
    expect(items().map((i) => i.textContent)).toEqual(["Banana"]);
    expect(highlighted()).toBe(0);
    key(field, "Enter");
    expect(onChange).toHaveBeenCalledWith("b");
    expect(list()).toBeNull();
    expect(button.textContent).toBe("Banana");
  });

  it("says No matches and has no highlight when nothing passes the filter", () => {
    const { button } = renderSelect({ searchable: true });
    fireEvent.click(button);
    fireEvent.input(screen.getByPlaceholderText("Type to filter..."), { target: { value: "kiwi" } });
    expect(screen.getByText("No matches")).toBeTruthy();
    expect(screen.queryAllByRole("option")).toEqual([]);
  });

  it("moves the highlight with the arrows, stopping at both ends; Arrow Up from none goes to the first", () => {
    const { button, onChange } = renderSelect();
    fireEvent.click(button);
    const seen: number[] = [];
    for (const k of ["ArrowUp", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp", "ArrowUp"]) {
      key(button, k);
      seen.push(highlighted());
    }
    expect(seen).toEqual([0, 1, 2, 2, 1, 0, 0]);
    fireEvent.mouseEnter(items()[2]);
    expect(highlighted()).toBe(2);
    key(button, "Enter");
    expect(onChange).toHaveBeenCalledWith("c");
  });

  it.each(["Enter", " ", "ArrowDown"])("opens from the keyboard with %j and closes with Escape", (k) => {
    const { button, onChange } = renderSelect();
    const event = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true });
    button.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(list()).not.toBeNull();
    expect(highlighted()).toBe(-1);
    key(button, "Escape");
    expect(list()).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it("closes on a press outside, not on one inside the list, and keeps its clicks from the surroundings", () => {
    const outer = vi.fn();
    document.body.addEventListener("click", outer);
    const { button, onChange } = renderSelect();
    fireEvent.click(button);
    fireEvent.mouseDown(items()[1]);
    expect(list()).not.toBeNull();
    fireEvent.click(items()[1]);
    expect(onChange).toHaveBeenCalledWith("b");
    expect(outer).not.toHaveBeenCalled();

    fireEvent.click(button);
    fireEvent.mouseDown(document.body);
    expect(list()).toBeNull();
    document.body.removeEventListener("click", outer);
  });

  it.each([
    ["left-aligned, as wide as the button", {}, { top: "34px", left: "100px", right: "", "min-width": "80px" }],
    [
      "right-aligned with a minimum width",
      { dropdownAlign: "right", minDropdownWidth: 260 },
      { top: "34px", left: "", right: `${1024 - 180}px`, "min-width": "260px" },
    ],
  ])("places the list %s", (_name, props, expected) => {
    const { button } = renderSelect(props);
    vi.spyOn(button, "getBoundingClientRect").mockReturnValue(new DOMRect(100, 10, 80, 20));
    vi.spyOn(document.documentElement, "clientWidth", "get").mockReturnValue(1024);
    fireEvent.click(button);
    const style = list()!.style;
    expect({ top: style.top, left: style.left, right: style.right, "min-width": style.minWidth }).toEqual(expected);
    expect(document.body.contains(list())).toBe(true);
  });
});
