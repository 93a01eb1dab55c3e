import { fireEvent, render, screen } from "@solidjs/testing-library";
import { describe, expect, it, vi } from "vitest";
import { InlineTextField } from "./InlineTextField";

describe("InlineTextField", () => {
  it.each<[string, boolean, string, boolean]>([
    ["Enter saves", false, "Enter", false],
    ["Escape cancels and the page hears it", false, "Escape", true],
    ["Escape cancels and stays in a contained field", true, "Escape", false],
  ])("%s", (_name, containEscape, key, pageHears) => {
    const onSave = vi.fn();
    const onCancel = vi.fn();
    const page = vi.fn();
    const onInput = vi.fn();
    render(() => (
      <div onKeyDown={page}>
        <InlineTextField class="" aria-label="Name" value="old" onInput={onInput} onSave={onSave} onCancel={onCancel} containEscape={containEscape} />
      </div>
    ));
    const field = screen.getByRole<HTMLInputElement>("textbox", { name: "Name" });
    fireEvent.input(field, { target: { value: "new" } });
    expect(onInput).toHaveBeenCalledWith("new");
    const press = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
    field.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    expect([onSave.mock.calls.length, onCancel.mock.calls.length]).toEqual(key === "Enter" ? [1, 0] : [0, 1]);
    expect(page.mock.calls.length).toBe(pageHears || key === "Enter" ? 1 : 0);
  });

  it("focuses, and for a rename selects, its text as it appears", async () => {
    render(() => <InlineTextField class="" aria-label="Folder" value="Projects" autofocus="select" onInput={() => {}} onSave={() => {}} onCancel={() => {}} />);
    const field = screen.getByRole<HTMLInputElement>("textbox", { name: "Folder" });
    await Promise.resolve();
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 8]);
  });
});
