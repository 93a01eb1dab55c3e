// The page that tests of the shell run in: every view stood in for by its
// heading (this module mocks them when imported), a fresh database and local
// storage before each test, and finders for the frame.
import { screen } from "@solidjs/testing-library";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, vi } from "vitest";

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

/** The frame's content area. */
export const frame = () => document.querySelector("main[data-frame-content]") as HTMLElement;
/** The shell element that carries the layout and focus-mode attributes. */
export const shell = () => frame().closest("[data-layout]") as HTMLElement;
/** Waits for the heading a stubbed view draws. */
export const heading = async (name: string) => screen.findByRole("heading", { name });

/** Moves the page to `path` without a navigation. */
export function go(path: string): void {
  window.history.replaceState(null, "", path);
}

/**
 * Registers the hooks that give each test of the calling file a fresh
 * IndexedDB, a light-scheme `matchMedia`, local storage holding only the
 * finished first-run welcome (unless `options.welcomeDone` is false) and the
 * address `/`, and put the globals and the window width back afterwards.
 */
export function useFreshShellPage(options: { welcomeDone?: boolean } = {}): void {
  beforeEach(() => {
    vi.stubGlobal("indexedDB", new IDBFactory());
    vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
    localStorage.clear();
    if (options.welcomeDone !== false) localStorage.setItem("qm_has_onboarded", "true");
    go("/");
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    Object.defineProperty(window, "innerWidth", { configurable: true, value: 1024 });
  });
}
