import { Router } from "@solidjs/router";
import { render, waitFor } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { StoreProvider, useStore, type StoreContextValue } from "../core/store-context";
import { useFreshShellPage } from "../test-kit/shell-page";
import { ThemeProvider } from "../theme/ThemeProvider";
import { TimerProvider } from "../timer/TimerProvider";
import { AppRoot } from "./App";
import { sendEvent } from "../core/events";
import { PageStateProvider } from "./page-state";
import { ROUTES } from "./routes";

// Its own file: the activity logger records app_open once per page load,
// and each test file is a fresh page load.
useFreshShellPage();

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
