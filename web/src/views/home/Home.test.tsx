import { MemoryRouter, Route } from "@solidjs/router";
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import { ThemeProvider } from "../../theme/ThemeProvider";
import Home from "./Home";

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function renderHome(seed?: (p: DataProvider) => Promise<unknown>) {
  return renderOverMemoryStore({
    path: "/home",
    seed,
    outside: ThemeProvider,
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/home" component={Home} />
        <Route path="/today" component={() => <p>Today page</p>} />
      </MemoryRouter>
    ),
  });
}

describe("Home: the welcome page", () => {
  it("switches the theme at once and stores the answers on Start writing", async () => {
    const { history } = await renderHome();
    fireEvent.click(await screen.findByRole("button", { name: "Dark" }));
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    expect(screen.getByRole("button", { name: "Dark" }).getAttribute("aria-pressed")).toBe("true");

    fireEvent.input(screen.getByPlaceholderText("Your name"), { target: { value: "  Ada  " } });
    fireEvent.click(screen.getByRole("button", { name: "Tasks" }));
    fireEvent.click(screen.getByRole("button", { name: "Start writing →" }));
    await screen.findByText("Today page");
    expect(history.get()).toBe("/today");
    expect([localStorage.getItem("qm_user_name"), localStorage.getItem("qm_use_case"), localStorage.getItem("qm_has_onboarded")]).toEqual([
      "Ada",
      "tasks",
      "true",
    ]);
  });

  it("an empty name removes the stored one; the use stays All of it", async () => {
    localStorage.setItem("qm_user_name", "Old");
    await renderHome();
    fireEvent.click(await screen.findByRole("button", { name: "Start writing →" }));
    await screen.findByText("Today page");
    expect(localStorage.getItem("qm_user_name")).toBeNull();
    expect(localStorage.getItem("qm_use_case")).toBe("all");
  });
});

describe("Home: welcome back", () => {
  it.each([
    ["one note, no tasks", 1, 0, "1 note · 0 tasks"],
    ["two notes, one task", 2, 1, "2 notes · 1 task"],
  ])("%s", async (_name, notes, tasks, line) => {
    let latest = "";
    await renderHome(async (p) => {
      // The first note is changed last, so the latest is not simply the newest.
      vi.useFakeTimers({ toFake: ["Date"] });
      vi.setSystemTime(Date.parse("2026-03-01T10:00:00Z"));
      const ids: string[] = [];
      for (let i = 0; i < notes; i++) ids.push((await p.createNote({ title: `n${i}` })).id);
      for (let i = 0; i < tasks; i++) await p.createTask({ title: `t${i}` });
      vi.setSystemTime(Date.parse("2026-03-01T11:00:00Z"));
      latest = (await p.updateNote(ids[0], { content: "more" })).id;
      vi.useRealTimers();
    });
    expect((await screen.findByTestId("home-counts")).textContent).toBe(line);
    expect(screen.getByRole("heading").textContent).toBe("Welcome back.");
    expect(screen.getByRole("link", { name: "Continue writing →" }).getAttribute("href")).toBe(`/notes/${latest}`);
  });

  it("notes in the Trash do not count", async () => {
    await renderHome(async (p) => {
      const n = await p.createNote({ title: "gone" });
      await p.updateNote(n.id, { archived: true });
    });
    await waitFor(() => expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("quillmoor."));
  });
});
