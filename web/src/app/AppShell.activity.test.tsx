import { Router } from "@solidjs/router";
import { render, waitFor } from "@solidjs/testing-library";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { StoreProvider, useStore, type StoreContextValue } from "../core/store-context";
import { ThemeProvider } from "../theme/ThemeProvider";
import { TimerProvider } from "../views/timer/TimerProvider";
import { AppRoot } from "./App";
import { sendEvent } from "./events";
import { PageStateProvider } from "./page-state";
import { ROUTES } from "./routes";

// Its own file: the activity logger records app_open once per page load,
// and each test file is a fresh page load.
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

beforeEach(() => {
  vi.stubGlobal("indexedDB", new IDBFactory());
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  localStorage.clear();
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("AppShell activity", () => {
  // The shell's tree as App builds it, with a probe that reaches the store.
  function mountShell() {
    let store!: StoreContextValue;
    const Probe = () => {
      store = useStore();
      return null;
    };
    render(() => (
      <ThemeProvider>
        <StoreProvider>
          <PageStateProvider>
            <TimerProvider>
              <Probe />
              <Router root={AppRoot}>{ROUTES}</Router>
            </TimerProvider>
          </PageStateProvider>
        </StoreProvider>
      </ThemeProvider>
    ));
    return () => store;
  }

  it("records one app_open once the store is ready, and each completed focus period", async () => {
    const store = mountShell();
    await waitFor(() => expect(store().ready()).toBe(true));
    sendEvent("qm:focus-complete", { durationSeconds: 1500, taskId: null });
    window.dispatchEvent(new CustomEvent("qm:focus-complete"));
    await waitFor(async () => {
      const events = await store().provider().getActivityEvents();
      const summary = events.map((e) => `${e.type}:${(e.metadata as { durationSeconds?: number } | undefined)?.durationSeconds ?? "-"}`);
      expect(summary.sort()).toEqual(["app_open:-", "focus_complete:0", "focus_complete:1500"]);
    });
  });
});
