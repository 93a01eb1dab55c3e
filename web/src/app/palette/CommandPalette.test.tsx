import { fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { heading, useFreshShellPage } from "../../test-kit/shell-page";
import { App } from "../App";

useFreshShellPage();

const palette = () => screen.queryByTestId("command-palette");
const searchBox = () => screen.getByPlaceholderText<HTMLInputElement>("Type a command or search notes...");
const labels = () => screen.queryAllByTestId("palette-label").map((e) => e.textContent);
const selectedLabel = () => screen.getByRole("option", { selected: true }).querySelector("[data-testid=palette-label]")?.textContent;
const ctrlK = (target: Element = document.body) => fireEvent.keyDown(target, { key: "k", ctrlKey: true });

async function openApp() {
  render(() => <App />);
  await heading("Today");
}

async function openPalette() {
  ctrlK();
  await waitFor(() => expect(document.activeElement).toBe(searchBox()));
}

describe("CommandPalette: opening and closing", () => {
  it("Ctrl+K on the page opens it with the six commands; Ctrl+K in its search box closes it", async () => {
    await openApp();
    await openPalette();
    expect(labels()).toEqual(["New Note", "Go to Notes", "Go to Tasks", "Import Notes", "Settings", "Toggle Sidebar"]);
    ctrlK(searchBox());
    expect(palette()).toBeNull();
  });

  it("closes on Escape and on the dimmed area, not on a click inside the panel", async () => {
    await openApp();
    await openPalette();
    fireEvent.click(screen.getByRole("dialog"));
    expect(palette()).not.toBeNull();
    fireEvent.click(palette()!);
    expect(palette()).toBeNull();
    await openPalette();
    fireEvent.keyDown(searchBox(), { key: "Escape" });
    expect(palette()).toBeNull();
  });

  it("opening again starts from an empty query and the first item", async () => {
    await openApp();
    await openPalette();
    fireEvent.input(searchBox(), { target: { value: "go" } });
    fireEvent.keyDown(searchBox(), { key: "ArrowDown" });
    fireEvent.keyDown(searchBox(), { key: "Escape" });
    await openPalette();
    expect(searchBox().value).toBe("");
    expect(selectedLabel()).toBe("New Note");
  });

  it("Ctrl+K inside an editor leaves the palette closed", async () => {
    await openApp();
    const editor = document.createElement("div");
    editor.setAttribute("contenteditable", "true");
    const line = editor.appendChild(document.createElement("div"));
    document.body.append(editor);
    ctrlK(line);
    await new Promise((r) => setTimeout(r, 30));
    expect(palette()).toBeNull();
    editor.remove();
  });
});

describe("CommandPalette: keys in the search box", () => {
  it("arrows stop at both ends; Enter runs the selected item", async () => {
    await openApp();
    await openPalette();
    fireEvent.keyDown(searchBox(), { key: "ArrowUp" });
    expect(selectedLabel()).toBe("New Note");
    for (let i = 0; i < 8; i++) fireEvent.keyDown(searchBox(), { key: "ArrowDown" });
    expect(selectedLabel()).toBe("Toggle Sidebar");
    fireEvent.input(searchBox(), { target: { value: "go to" } });
    expect(selectedLabel()).toBe("Go to Notes");
    fireEvent.keyDown(searchBox(), { key: "ArrowDown" });
    fireEvent.keyDown(searchBox(), { key: "Enter" });
    expect(palette()).toBeNull();
    await heading("Tasks");
  });

  it("Enter on an empty list does nothing", async () => {
    await openApp();
    await openPalette();
    fireEvent.input(searchBox(), { target: { value: "zz" } });
    screen.getByText("No results");
    fireEvent.keyDown(searchBox(), { key: "Enter" });
    expect(palette()).not.toBeNull();
    expect(window.location.pathname).toBe("/");
  });

  it("a click runs an item: Toggle Sidebar sends its event", async () => {
    await openApp();
    await openPalette();
    let toggled = 0;
    const count = () => toggled++;
    window.addEventListener("qm:toggle-sidebar", count);
    fireEvent.click(screen.getByText("Toggle Sidebar"));
    window.removeEventListener("qm:toggle-sidebar", count);
    expect([toggled, palette()]).toEqual([1, null]);
  });
});
