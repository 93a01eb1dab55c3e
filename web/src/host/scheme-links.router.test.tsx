import { Router } from "@solidjs/router";
import { render, screen } from "@solidjs/testing-library";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

// The test environment's page address, switched to the desktop host's kind of
// origin for this file only. The test DOM refuses history entries on opaque
// origins (the desktop web view does not), so history writes are recorded
// instead of performed.
const env = (globalThis as unknown as { jsdom: { reconfigure(o: { url: string }): void } }).jsdom;
let previous = "";
beforeAll(() => {
  previous = window.location.href;
  env.reconfigure({ url: "quillmoor://app/today" });
});
afterAll(() => env.reconfigure({ url: previous }));
import { SchemeLinks } from "./scheme-links";

const View = (name: string) => () => (
  <main>
    <h1>{name}</h1>
    <a href="/tasks">to tasks</a>
    <a href="/calendar?view=week">to calendar</a>
  </main>
);

describe("link clicks on a custom-scheme page", () => {
  it("navigate inside the page, pushing a history entry each", async () => {
    expect(window.location.href).toBe("quillmoor://app/today");
    render(() => (
      <Router root={(props) => (<><SchemeLinks />{props.children}</>)}>
        {[
          { path: "/today", component: View("Today") },
          { path: "/tasks", component: View("Tasks") },
          { path: "/calendar", component: View("Calendar") },
        ]}
      </Router>
    ));
    expect(screen.getByRole("heading").textContent).toBe("Today");
    const pushed: unknown[] = [];
    vi.spyOn(history, "pushState").mockImplementation((_state, _title, url) => void pushed.push(url));
    const unload = vi.fn();
    window.addEventListener("beforeunload", unload);
    screen.getByText("to tasks").click();
    await screen.findByText("Tasks", { selector: "h1" });
    screen.getByText("to calendar").click();
    await screen.findByText("Calendar", { selector: "h1" });
    expect(pushed).toEqual(["/tasks", "/calendar?view=week"]);
    expect(unload).not.toHaveBeenCalled();
  });
});
