import { fireEvent, render, waitFor } from "@solidjs/testing-library";
import { describe, expect, it, vi } from "vitest";
import { frame, go, heading, shell, useFreshShellPage } from "../test-kit/shell-page";
import { App } from "./App";

useFreshShellPage();

describe("App", () => {
  it.each([
    ["/", "Today"],
    ["/today?date=2026-03-01", "Today"],
    ["/calendar?view=week", "Calendar"],
    ["/home", "Home"],
    ["/notes", "Notes"],
    ["/notes/abc", "Note page"],
    ["/tasks", "Tasks"],
    ["/tags/work%2Fdeep", "Tag"],
    ["/settings", "Settings"],
    ["/import", "Import"],
    ["/export", "Export"],
    ["/trash", "Trash"],
    ["/dev/templates", "Template Gallery"],
  ])("shows the view of %s inside the frame", async (path, name) => {
    go(path);
    render(() => <App />);
    const h = await heading(name);
    expect(frame().contains(h)).toBe(true);
  });

  it("shows the frame with an empty content area for an unknown address", async () => {
    go("/nowhere");
    render(() => <App />);
    await new Promise((r) => setTimeout(r, 50));
    expect(frame()).not.toBeNull();
    expect(frame().textContent).toBe("");
  });

  it("publishes the theme on the root before the first view", () => {
    render(() => <App />);
    expect(document.documentElement.style.getPropertyValue("--qm-bg-primary")).toBe("#fafaf8");
  });

  it("keeps the frame mounted while global shortcuts move between views", async () => {
    render(() => <App />);
    await heading("Today");
    const before = shell();
    const heard: string[] = [];
    const onNew = () => heard.push(`new-note at ${window.location.pathname}`);
    const onToggle = () => heard.push("toggle-sidebar");
    window.addEventListener("qm:new-note", onNew);
    window.addEventListener("qm:toggle-sidebar", onToggle);
    try {
      const steps: [KeyboardEventInit, string][] = [
        [{ key: "2", ctrlKey: true }, "/tasks"],
        [{ key: ",", ctrlKey: true }, "/settings"],
        [{ key: "N", ctrlKey: true, shiftKey: true }, "/notes"],
        [{ key: "\\", ctrlKey: true }, "/notes"],
        [{ key: "2", ctrlKey: true, altKey: true }, "/notes"],
      ];
      for (const [init, path] of steps) {
        const event = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        await waitFor(() => expect(window.location.pathname).toBe(path));
      }
      await heading("Notes");
    } finally {
      window.removeEventListener("qm:new-note", onNew);
      window.removeEventListener("qm:toggle-sidebar", onToggle);
    }
    // qm:new-note went out before the move to /notes.
    expect(heard).toEqual(["new-note at /settings", "toggle-sidebar"]);
    expect(shell()).toBe(before);
  });

  it("sends quick search on Mod+K outside text fields only", async () => {
    render(() => <App />);
    await heading("Today");
    const input = document.createElement("input");
    document.body.append(input);
    const heard = vi.fn();
    window.addEventListener("qm:quick-search", heard);
    fireEvent.keyDown(input, { key: "k", ctrlKey: true });
    fireEvent.keyDown(document.body, { key: "k", ctrlKey: true });
    window.removeEventListener("qm:quick-search", heard);
    input.remove();
    expect(heard).toHaveBeenCalledTimes(1);
  });
});
