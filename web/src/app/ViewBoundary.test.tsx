import { createMemoryHistory, MemoryRouter, Route } from "@solidjs/router";
import { fireEvent, render, screen } from "@solidjs/testing-library";
import { lazy, type JSX } from "solid-js";
import { describe, expect, it, vi } from "vitest";
import { isModuleLoadError, ViewBoundary } from "./ViewBoundary";

const offlineImport = () => new TypeError("Failed to fetch dynamically imported module: http://127.0.0.1/assets/Export-x.js");

function renderRoutes(load: () => Promise<{ default: () => JSX.Element }>) {
  const history = createMemoryHistory();
  history.set({ value: "/export" });
  const View = lazy(load);
  render(() => (
    <MemoryRouter history={history} root={(props) => <ViewBoundary>{props.children}</ViewBoundary>}>
      <Route path="/export" component={View} />
      <Route path="/tasks" component={() => <p>tasks view</p>} />
    </MemoryRouter>
  ));
  return history;
}

describe("ViewBoundary", () => {
  it("says a view's module could not load, and loads it on Try again", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const load = vi.fn().mockRejectedValueOnce(offlineImport()).mockResolvedValue({ default: () => <p>export view</p> });
    renderRoutes(load);
    expect((await screen.findByTestId("view-failed")).textContent).toContain("Its files could not be fetched.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("export view")).toBeTruthy();
    expect(screen.queryByTestId("view-failed")).toBeNull();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("keeps the failure to its route: another route shows its own view", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const history = renderRoutes(() => Promise.reject(new Error("boom")));
    expect((await screen.findByTestId("view-failed")).textContent).toContain("Something went wrong while opening it.");
    history.set({ value: "/tasks" });
    expect(await screen.findByText("tasks view")).toBeTruthy();
    expect(screen.queryByTestId("view-failed")).toBeNull();
  });

  it.each([
    [offlineImport(), true],
    [new TypeError("Importing a module script failed."), true],
    [new TypeError("Cannot read properties of undefined (reading 'id')"), false],
    [new Error("Failed to fetch dynamically imported module"), false],
  ])("tells a module fetch failure from other errors: %s", (error, expected) => {
    expect(isModuleLoadError(error)).toBe(expected);
  });
});
