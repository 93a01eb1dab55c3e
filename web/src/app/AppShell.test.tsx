import { render, screen } from "@solidjs/testing-library";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";

// Every view is stood in for by its heading: this file tests the shell, not the views.
vi.mock("../views/journal/Today", () => ({ default: () => <h1>Today</h1> }));
vi.mock("../views/journal/TemplateGallery", () => ({ default: () => <h1>Template Gallery</h1> }));
vi.mock("../views/calendar/Calendar", () => ({ default: () => <h1>Calendar</h1> }));
vi.mock("../views/home/Home", () => ({ default: () => <h1>Home</h1> }));
vi.mock("../views/notes/Notes", () => ({ default: () => <h1>Notes</h1> }));
vi.mock("../views/notes/NotePage", () => ({ default: () => <h1>Note page</h1> }));
vi.mock("../views/tasks/Tasks", () => ({ default: () => <h1>Tasks</h1> }));
vi.mock("../views/tags/TagView", () => ({ default: () => <h1>Tag</h1> }));
vi.mock("../views/settings/Settings", () => ({ default: () => <h1>Settings</h1> }));
vi.mock("../views/import/Import", () => ({ default: () => <h1>Import</h1> }));
vi.mock("../views/export/Export", () => ({ default: () => <h1>Export</h1> }));
vi.mock("../views/trash/Trash", () => ({ default: () => <h1>Trash</h1> }));

const frame = () => document.querySelector("main[data-frame-content]") as HTMLElement;
const shell = () => frame().closest("[data-layout]") as HTMLElement;
const heading = async (name: string) => screen.findByRole("heading", { name });

function go(path: string) {
  window.history.replaceState(null, "", path);
}

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  localStorage.clear();
  go("/");
});
afterEach(() => {
  vi.unstubAllGlobals();
  Object.defineProperty(window, "innerWidth", { configurable: true, value: 1024 });
});

describe("AppShell", () => {
  it("marks focus mode from qm:focus-mode, clearing it for an event without detail", async () => {
    render(() => <App />);
    await heading("Today");
    const states: (string | null)[] = [];
    for (const detail of [{ active: true }, undefined, { active: true }, { active: false }]) {
      window.dispatchEvent(new CustomEvent("qm:focus-mode", { detail }));
      states.push(shell().getAttribute("data-focus-mode"));
    }
    expect(states).toEqual(["true", null, "true", null]);
  });

  it("switches to the narrow layout below 768 px, on resize", async () => {
    render(() => <App />);
    await heading("Today");
    const layouts: string[] = [];
    for (const width of [767, 768, 500, 1400]) {
      Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
      window.dispatchEvent(new Event("resize"));
      layouts.push(`${width}:${shell().dataset.layout}`);
    }
    expect(layouts).toEqual(["767:narrow", "768:wide", "500:narrow", "1400:wide"]);
  });

  it("hides the bottom bar of a narrow window while focus mode is on", async () => {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: 600 });
    render(() => <App />);
    await heading("Today");
    const bar = () => shell().querySelector(".safe-area-bottom") !== null;
    const seen = [bar()];
    window.dispatchEvent(new CustomEvent("qm:focus-mode", { detail: { active: true } }));
    seen.push(bar());
    window.dispatchEvent(new CustomEvent("qm:focus-mode", { detail: { active: false } }));
    seen.push(bar());
    expect(seen).toEqual([true, false, true]);
  });
});
