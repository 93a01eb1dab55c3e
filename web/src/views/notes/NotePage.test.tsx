import { undo } from "@codemirror/commands";
import { EditorView } from "@codemirror/view";
import { MemoryRouter, Route } from "@solidjs/router";
import { fireEvent } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { loadSettings, saveSettings } from "../../core/settings";
import { renderOverMemoryStore, type MemoryHistory } from "../../test-kit/memory-store-render";
import NotePage from "./NotePage";

// Well past the 500 ms quiet time of the auto-save.
const AFTER_SAVE_DELAY = 700;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface Mounted {
  provider: DataProvider;
  history: MemoryHistory;
  view: () => EditorView;
  unmount: () => void;
  container: HTMLElement;
}

async function openPage(seed: (p: DataProvider) => Promise<string>, waitForEditor = true): Promise<Mounted> {
  const page = await renderOverMemoryStore({
    seed: async (p, history) => history.set({ value: `/notes/${await seed(p)}` }),
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/notes" component={() => <div data-testid="notes-list" />} />
        <Route path="/notes/:id" component={NotePage} />
      </MemoryRouter>
    ),
    until: (container) => {
      if (waitForEditor && !container.querySelector(".cm-editor")) throw new Error("editor not mounted");
    },
  });
  const view = () => EditorView.findFromDOM(page.container.querySelector(".cm-editor") as HTMLElement)!;
  return { ...page, view };
}

const type = (view: EditorView, text: string, at = view.state.doc.length) =>
  view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: "input.type" });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
  localStorage.clear();
});

describe("note page", () => {
  it("opens a note without saving it or making its text undoable", async () => {
    let id = "";
    const page = await openPage(async (p) => {
      id = (await p.createNote({ title: "Plan", content: "# Hello there" })).id;
      return id;
    });
    await vi.waitFor(() => expect(page.view().state.doc.toString()).toBe("# Hello there"));
    const before = (await page.provider.getNote(id))!.updatedAt.getTime();
    const update = vi.spyOn(page.provider, "updateNote");
    await sleep(AFTER_SAVE_DELAY);
    expect(update).not.toHaveBeenCalled();
    expect(undo(page.view())).toBe(false);
    expect(page.view().state.doc.toString()).toBe("# Hello there");
    expect((await page.provider.getNote(id))!.updatedAt.getTime()).toBe(before);
    expect(page.container.querySelector("[data-testid=note-counts]")!.textContent).toBe("3 words · ~1 min");
    page.unmount();
  });

  it("Settings' word count and prose mode switches act at once in the open note, and after another note is loaded", async () => {
    let second = "";
    const page = await openPage(async (p) => {
      second = (await p.createNote({ title: "Other", content: "- [ ] ~~old~~" })).id;
      return (await p.createNote({ title: "Plan", content: "Some **bold** and *soft* words\n\n- [ ] a task" })).id;
    });
    await vi.waitFor(() => expect(page.view().state.doc.length).toBeGreaterThan(0));
    const counts = () => page.container.querySelector("[data-testid=note-counts]");
    const hidden = () => page.container.querySelectorAll(".cm-syntax-hidden").length;
    const boxes = () => page.container.querySelectorAll(".cm-content input[type=checkbox]").length;
    expect(counts()).not.toBeNull();
    await vi.waitFor(() => expect(hidden()).toBeGreaterThan(0));
    expect(boxes()).toBe(1);

    saveSettings({ ...loadSettings(), showWordCount: false });
    expect(counts()).toBeNull();
    saveSettings({ ...loadSettings(), proseMode: false });
    await vi.waitFor(() => expect([hidden(), boxes()]).toEqual([0, 0]));
    expect(page.container.querySelector(".cm-content")!.textContent).toContain("**bold**");

    page.history.set({ value: `/notes/${second}` });
    await vi.waitFor(() => expect(page.view().state.doc.toString()).toBe("- [ ] ~~old~~"));
    expect([hidden(), boxes(), counts()]).toEqual([0, 0, null]);

    saveSettings({ ...loadSettings(), proseMode: true, showWordCount: true });
    await vi.waitFor(() => expect(hidden()).toBeGreaterThan(0));
    expect([boxes(), counts()?.textContent]).toEqual([1, "4 words · ~1 min"]);
    page.unmount();
  });

  it("saves text and title 500 ms after the last change, and keeps link records in step", async () => {
    let id = "";
    const page = await openPage(async (p) => {
      await p.createNote({ title: "ideas" });
      id = (await p.createNote({ title: "Draft", content: "" })).id;
      return id;
    });
    const title = page.container.querySelector<HTMLInputElement>(".editor-title-input")!;
    await vi.waitFor(() => expect(title.value).toBe("Draft"));
    type(page.view(), "See [[Ideas]]");
    fireEvent.input(title, { target: { value: "Draft 2" } });
    await sleep(300);
    expect((await page.provider.getNote(id))!.content).toBe("");
    await vi.waitFor(async () => {
      const stored = (await page.provider.getNote(id))!;
      expect([stored.title, stored.content, stored.wordCount]).toEqual(["Draft 2", "See [[Ideas]]", 2]);
      expect((await page.provider.getLinks("note", id)).map((l) => l.label)).toEqual(["Ideas"]);
    });
    page.unmount();
  });

  it.each<[string, (page: Mounted) => void | Promise<void>]>([
    ["the page is left", (page) => page.unmount()],
    ["Mod-S is pressed", () => void fireEvent.keyDown(window, { key: "s", ctrlKey: true })],
    ["the page is hidden", () => void window.dispatchEvent(new Event("pagehide"))],
    ["another note is opened", async (page) => {
      const other = await page.provider.createNote({ title: "Other", content: "other text" });
      page.history.set({ value: `/notes/${other.id}` });
      await vi.waitFor(() => expect(page.view().state.doc.toString()).toBe("other text"));
    }],
    ["the desktop window closes", async () => {
      await (globalThis as { __qmBeforeClose?: () => Promise<void> }).__qmBeforeClose!();
    }],
  ])("writes a pending save at once when %s", async (_name, leave) => {
    let id = "";
    const page = await openPage(async (p) => (id = (await p.createNote({ title: "N", content: "start" })).id));
    await vi.waitFor(() => expect(page.view().state.doc.toString()).toBe("start"));
    type(page.view(), " typed");
    await leave(page);
    // Well before the auto-save could have fired.
    await vi.waitFor(async () => expect((await page.provider.getNote(id))!.content).toBe("start typed"), { timeout: 300 });
    page.unmount();
  });

  it("moves to the Trash only after a save under way, so the save cannot bring it back", async () => {
    let id = "";
    const page = await openPage(async (p) => (id = (await p.createNote({ title: "N", content: "a" })).id));
    await vi.waitFor(() => expect(page.view().state.doc.toString()).toBe("a"));
    const real = page.provider.updateNote.bind(page.provider);
    const order: string[] = [];
    vi.spyOn(page.provider, "updateNote").mockImplementation(async (nid, patch) => {
      order.push(patch.archived ? "archive" : "save");
      if (!patch.archived) await sleep(100);
      return real(nid, patch);
    });
    type(page.view(), "b");
    fireEvent.click(page.container.querySelector("[aria-label='Move to trash']")!);
    await vi.waitFor(() => expect(page.container.querySelector("[data-testid=notes-list]")).not.toBeNull());
    const stored = (await page.provider.getNote(id))!;
    expect([order, stored.archived, stored.content]).toEqual([["save", "archive"], true, "ab"]);
    page.unmount();
  });

  it("follows a wiki link to the note of that title, or creates it", async () => {
    let planId = "";
    const page = await openPage(async (p) => {
      planId = (await p.createNote({ title: "Plan", content: "" })).id;
      return (await p.createNote({ title: "Home", content: "intro\n[[plan]] and [[New idea]]" })).id;
    });
    await vi.waitFor(() => expect(page.container.querySelectorAll(".cm-wiki-link")).toHaveLength(2));
    fireEvent.click(page.container.querySelector(".cm-wiki-link")!);
    await vi.waitFor(() => expect(page.history.get()).toBe(`/notes/${planId}`));
    await vi.waitFor(() => expect(page.container.querySelector("footer button")!.textContent).toBe("1 backlink"));
    page.history.back();
    await vi.waitFor(() => expect(page.container.querySelectorAll(".cm-wiki-link")).toHaveLength(2));
    fireEvent.click(page.container.querySelectorAll(".cm-wiki-link")[1]);
    await vi.waitFor(async () => {
      const created = (await page.provider.getNotes({ search: "New idea" })).find((n) => n.title === "New idea");
      expect(created && page.history.get()).toBe(`/notes/${created?.id}`);
    });
    page.unmount();
  });

  it("turns focus mode on and off with Escape, and off when the page is left", async () => {
    const events: unknown[] = [];
    const listener = (e: Event) => events.push((e as CustomEvent).detail);
    window.addEventListener("qm:focus-mode", listener);
    const page = await openPage(async (p) => (await p.createNote({ title: "N" })).id);
    fireEvent.click(page.container.querySelector("[aria-label='Focus mode']")!);
    expect(page.container.querySelector("[aria-label='Exit focus mode (Esc)']")).not.toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(page.container.querySelector("[aria-label='Focus mode']")!);
    page.unmount();
    window.removeEventListener("qm:focus-mode", listener);
    expect(events).toEqual([{ active: true }, { active: false }, { active: true }, { active: false }]);
  });

  it("saves a template from the note, but not with a blank name", async () => {
    const page = await openPage(async (p) => (await p.createNote({ title: "Weekly", content: "- [ ] review" })).id);
    await vi.waitFor(() => expect(page.view().state.doc.toString()).toBe("- [ ] review"));
    const button = page.container.querySelector<HTMLButtonElement>("[aria-label='Save as template']")!;
    fireEvent.click(button);
    const field = page.container.querySelector<HTMLInputElement>("[placeholder='Template name']")!;
    expect(field.value).toBe("Weekly");
    fireEvent.input(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await sleep(20);
    expect(await page.provider.getNoteTemplates()).toEqual([]);
    fireEvent.input(field, { target: { value: " Week plan " } });
    fireEvent.click([...page.container.querySelectorAll("button")].find((b) => b.textContent === "Save")!);
    await vi.waitFor(async () => {
      const [t] = await page.provider.getNoteTemplates();
      expect([t?.name, t?.description, t?.content]).toEqual(["Week plan", 'Created from "Weekly"', "- [ ] review"]);
    });
    expect(page.container.querySelector("[placeholder='Template name']")).toBeNull();
    page.unmount();
  });

  it("sends a missing note back to the notes list", async () => {
    const page = await openPage(async () => "no-such-note", false);
    await vi.waitFor(() => expect(page.history.get()).toBe("/notes"));
    page.unmount();
  });
});
