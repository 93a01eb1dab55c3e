import { createMemoryHistory, MemoryRouter, Route } from "@solidjs/router";
import { fireEvent, render, screen } from "@solidjs/testing-library";
import { lazy, type JSX } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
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

  describe("after a deploy", () => {
    const hostPage = (entry: string) => `<!doctype html><html><head><script type="module" crossorigin src="${entry}"></script></head><body><div id="root"></div></body></html>`;
    afterEach(() => {
      document.head.querySelector("script[data-entry]")?.remove();
      vi.unstubAllGlobals();
    });

    it.each([
      ["the server has another build", async () => new Response(hostPage("/assets/index-NEW.js")), "new-version", "A new version of quillmoor is ready"],
      ["the server has this build (the file alone is missing)", async () => new Response(hostPage("/assets/index-OLD.js")), "view-failed", "Check the connection"],
      ["the server cannot be reached", async () => Promise.reject(new TypeError("NetworkError")), "view-failed", "Check the connection"],
      ["the server answers an error", async () => new Response("busy", { status: 503 }), "view-failed", "Check the connection"],
    ])("a view whose module cannot be fetched when %s", async (_name, server, testId, text) => {
      vi.spyOn(console, "warn").mockImplementation(() => {});
      const entry = Object.assign(document.createElement("script"), { type: "module", src: "/assets/index-OLD.js" });
      entry.dataset.entry = "";
      document.head.append(entry);
      const asked = vi.fn(server);
      vi.stubGlobal("fetch", asked);
      renderRoutes(() => Promise.reject(offlineImport()));
      await vi.waitFor(() => expect(asked).toHaveBeenCalledWith("/", { cache: "no-store" }));
      // The answer is read in promise steps alone; a task later they have all run.
      await new Promise((r) => setTimeout(r, 0));
      expect(screen.getByTestId(testId).textContent).toContain(text);
    });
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
