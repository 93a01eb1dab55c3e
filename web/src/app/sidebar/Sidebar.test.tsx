import { MemoryRouter, Route, type RouteSectionProps } from "@solidjs/router";
import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { renderOverMemoryStore, renderOverStartingStore, type MemoryHistory } from "../../test-kit/memory-store-render";
import { ThemeProvider } from "../../theme/ThemeProvider";
import { sendEvent } from "../../core/events";
import { BACKUP_NUDGE_DISMISSED_KEY } from "./backup-reminder";
import { Sidebar } from "./Sidebar";

interface Mounted {
  provider: DataProvider;
  history: MemoryHistory;
  sidebar: () => HTMLElement;
}

function setWidth(width: number) {
  Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
  window.dispatchEvent(new Event("resize"));
}

async function mountSidebar(path: string, seed: (p: DataProvider) => Promise<unknown> = async () => {}): Promise<Mounted> {
  const Root = (props: RouteSectionProps) => (
    <>
      <Sidebar />
      {props.children}
    </>
  );
  const { provider, history } = await renderOverMemoryStore({
    path,
    seed,
    outside: ThemeProvider,
    router: (history) => (
      <MemoryRouter history={history} root={Root}>
        <Route path="*any" component={() => <div data-testid="view" />} />
      </MemoryRouter>
    ),
  });
  await screen.findByTestId("sidebar");
  return { provider, history, sidebar: () => screen.getByTestId("sidebar") };
}

const litLinks = () => [...document.querySelectorAll('[data-testid="sidebar"] [data-active="true"]')].map((a) => a.textContent);

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  setWidth(1024);
});
afterEach(() => {
  vi.unstubAllGlobals();
  setWidth(1024);
});

describe("Sidebar", () => {
  it("lists the tags in store order with their links and colours, and reloads them on qm:tags-changed", async () => {
    const { provider } = await mountSidebar("/tags/work%2Fideas", async (p) => {
      await p.createTag("work/ideas", "#ff0000");
      await p.createTag("plain", null);
    });
    await waitFor(() => expect(screen.getAllByTestId("sidebar-tag")).toHaveLength(3));
    const tags = () =>
      screen.getAllByTestId("sidebar-tag").map((a) => [a.textContent, a.getAttribute("href"), (a.firstChild as HTMLElement).style.backgroundColor]);
    expect(tags()).toEqual([
      ["personal", "/tags/personal", "rgb(34, 139, 230)"],
      ["work/ideas", "/tags/work%2Fideas", "rgb(255, 0, 0)"],
      ["plain", "/tags/plain", "rgb(134, 142, 150)"],
    ]);
    expect(litLinks()).toEqual(["work/ideas"]);

    await provider.createTag("later", null);
    sendEvent("qm:tags-changed");
    await waitFor(() => expect(tags().map((t) => t[0])).toEqual(["personal", "work/ideas", "plain", "later"]));

    fireEvent.click(screen.getByRole("button", { name: "Tags" }));
    expect(screen.queryAllByTestId("sidebar-tag")).toEqual([]);
  });

  it.each([
    ["/", []],
    ["/today?date=2024-01-01", ["Today"]],
    ["/notes/abc", ["Notes"]],
    ["/settings", ["Settings"]],
  ])("on %s lights %j", async (path, lit) => {
    await mountSidebar(path);
    expect(litLinks()).toEqual(lit);
  });

  it("collapses and expands on qm:toggle-sidebar in a wide window", async () => {
    const { sidebar } = await mountSidebar("/notes");
    sendEvent("qm:toggle-sidebar");
    expect([sidebar().style.width, sidebar().textContent.includes("Notes")]).toEqual(["56px", false]);
    fireEvent.click(screen.getByRole("button", { name: "Expand sidebar" }));
    expect([sidebar().style.width, sidebar().textContent.includes("Notes")]).toEqual(["220px", true]);
  });

  it("slides in as an overlay in a narrow window, and out on toggle, on the dimmed layer and on navigation", async () => {
    const { sidebar, history } = await mountSidebar("/notes");
    sendEvent("qm:toggle-sidebar");
    setWidth(500);
    // Collapsed in the wide window: the overlay is full width with icons only.
    expect([sidebar().dataset.overlay, sidebar().style.width, sidebar().textContent.includes("Notes")]).toEqual(["closed", "260px", false]);

    const steps: [string, () => void, string][] = [
      ["toggle", () => sendEvent("qm:toggle-sidebar"), "open"],
      ["toggle again", () => sendEvent("qm:toggle-sidebar"), "closed"],
      ["toggle", () => sendEvent("qm:toggle-sidebar"), "open"],
      ["dimmed layer", () => fireEvent.click(screen.getByTestId("sidebar-backdrop")), "closed"],
      ["toggle", () => sendEvent("qm:toggle-sidebar"), "open"],
    ];
    const seen = steps.map(([what, act]) => {
      act();
      return `${what}:${sidebar().dataset.overlay}`;
    });
    expect(seen).toEqual(steps.map(([what, , state]) => `${what}:${state}`));
    history.set({ value: "/tasks" });
    await waitFor(() => expect(sidebar().dataset.overlay).toBe("closed"));
    expect(screen.queryByTestId("sidebar-backdrop")).toBeNull();
  });

  it.each<[string, (p: DataProvider) => Promise<unknown>, Record<string, string>, boolean]>([
    ["an empty store without a backup", async () => {}, {}, false],
    ["one note without a backup", (p) => p.createNote({ title: "n" }), {}, true],
    ["one task without a backup", (p) => p.createTask({ title: "t" }), {}, true],
    ["only a note in the Trash", async (p) => p.updateNote((await p.createNote({ title: "n" })).id, { archived: true }), {}, false],
    ["a backup a month old", async () => {}, { quillmoor_last_backup: new Date(Date.now() - 30 * 86_400_000).toISOString() }, true],
  ])("shows the backup reminder for %s: %s", async (_what, seed, stored, shown) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    await mountSidebar("/notes", seed);
    if (shown) {
      await screen.findByText("Back up your notes");
    } else {
      await new Promise((r) => setTimeout(r, 50));
      expect(screen.queryByText("Back up your notes")).toBeNull();
    }
  });

  it("hides the reminder on Dismiss, remembering when", async () => {
    await mountSidebar("/notes", (p) => p.createNote({ title: "n" }));
    fireEvent.click(await screen.findByRole("button", { name: "Dismiss" }));
    expect(screen.queryByText("Back up your notes")).toBeNull();
    const dismissed = Date.parse(localStorage.getItem(BACKUP_NUDGE_DISMISSED_KEY) ?? "");
    expect(Math.abs(Date.now() - dismissed)).toBeLessThan(5000);
  });

  it("hides the reminder when a backup completes", async () => {
    await mountSidebar("/notes", (p) => p.createNote({ title: "n" }));
    await screen.findByText("Back up your notes");
    window.dispatchEvent(new Event("qm:backup-completed"));
    expect(screen.queryByText("Back up your notes")).toBeNull();
  });

  it("starts a blank note from New and opens it", async () => {
    const { provider, history } = await mountSidebar("/today");
    fireEvent.click(screen.getByRole("button", { name: "New" }));
    fireEvent.click(await screen.findByTestId("blank-card"));
    await waitFor(() => expect(history.get()).toMatch(/^\/notes\/[0-9a-f]{21}$/));
    const note = await provider.getNote(history.get().slice("/notes/".length));
    expect(note).toMatchObject({ title: "Untitled", content: "", folderId: null, tagIds: [] });
    expect(await provider.getActivityEvents()).toEqual([]);
  });

  it("makes a note chosen while the store is still starting once it has started", async () => {
    const Root = (props: RouteSectionProps) => (
      <>
        <Sidebar />
        {props.children}
      </>
    );
    const { start, provider, history } = renderOverStartingStore({
      path: "/today",
      outside: ThemeProvider,
      router: (history) => (
        <MemoryRouter history={history} root={Root}>
          <Route path="*any" component={() => <div data-testid="view" />} />
        </MemoryRouter>
      ),
    });
    fireEvent.click(await screen.findByRole("button", { name: "New" }));
    fireEvent.click(await screen.findByTestId("blank-card"));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(history.get()).toBe("/today");
    start();
    await waitFor(() => expect(history.get()).toMatch(/^\/notes\/[0-9a-f]{21}$/));
    expect(await provider().getNote(history.get().slice("/notes/".length))).toMatchObject({ title: "Untitled" });
  });
});
