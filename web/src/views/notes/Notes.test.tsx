import { describe, it, expect, vi, afterEach } from "vitest";
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import type { DataProvider } from "../../core/provider";
import type { Note, NoteFilter } from "../../core/records";
import { renderOverStore } from "../../test-kit/notes-test-kit";
import Notes from "./Notes";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const titles = () => screen.queryAllByTestId("note-title").map((t) => t.textContent);
const renderNotes = (seed?: (p: DataProvider) => Promise<void>) => renderOverStore(() => <Notes />, seed);
const typeSearch = (text: string) => fireEvent.input(screen.getByPlaceholderText("Search notes..."), { target: { value: text } });

describe("Notes: empty list", () => {
  it.each([
    ["no notes at all", "", "No notes yet", true],
    ["a search that matches nothing", "zzz", "No notes match your search", false],
  ])("%s", async (_name, search, message, offersButton) => {
    await renderNotes(async (p) => void (search && (await p.createNote({ title: "Something" }))));
    if (search) {
      await waitFor(() => expect(titles()).toEqual(["Something"]));
      typeSearch(search);
    }
    await waitFor(() => screen.getByText(message));
    expect(screen.queryByText("Create your first note") !== null).toBe(offersButton);
  });
});

describe("Notes: order and pinning", () => {
  const seedFive = async (p: DataProvider) => {
    for (const t of ["delta", "Alpha", "echo", "bravo", "Charlie"]) {
      const n = await p.createNote({ title: t });
      if (t === "echo" || t === "bravo") await p.updateNote(n.id, { pinned: true });
    }
  };

  it("gives up the read of every note when the view is left before it ends", async () => {
    const asked: AbortSignal[] = [];
    const { unmount } = await renderNotes(async (p) => {
      await p.createNote({ title: "one" });
      vi.spyOn(p, "getNotes").mockImplementation((_filter, options) => (options?.signal && asked.push(options.signal), new Promise(() => {})));
    });
    await waitFor(() => expect(asked).toHaveLength(1));
    expect(asked[0].aborted).toBe(false);
    unmount();
    expect(asked[0].aborted).toBe(true);
  });

  it("lists pinned notes first under every order, each group in the store's order", async () => {
    const { pageState } = await renderNotes(seedFive);
    await waitFor(() => expect(titles()).toHaveLength(5));
    expect(titles().slice(0, 2).sort()).toEqual(["bravo", "echo"]);
    expect(screen.getByTestId("sort-button").textContent).toBe("Recent");

    fireEvent.click(screen.getByTestId("sort-button"));
    fireEvent.click(screen.getByRole("menuitemradio", { name: "A → Z" }));
    await waitFor(() => expect(titles()).toEqual(["bravo", "echo", "Alpha", "Charlie", "delta"]));
    expect(screen.getByTestId("sort-button").textContent).toBe("A → Z");
    expect(screen.queryByRole("menu")).toBeNull();
    expect([pageState.notes.sortBy, pageState.notes.sortOrder]).toEqual(["title", "asc"]);

    fireEvent.click(screen.getByTestId("sort-button"));
    fireEvent.click(screen.getByRole("menuitemradio", { name: "Z → A" }));
    await waitFor(() => expect(titles()).toEqual(["echo", "bravo", "delta", "Charlie", "Alpha"]));
  });

  it("pins from the row's button without opening the note", async () => {
    const { provider, history, setters } = await renderNotes(async (p) => {
      await p.createNote({ title: "newer" });
      await p.createNote({ title: "older" });
    });
    setters.setNotes({ sortBy: "title", sortOrder: "asc" });
    await waitFor(() => expect(titles()).toEqual(["newer", "older"]));
    const olderRow = screen.getAllByTestId("note-row")[1];
    fireEvent.click(within(olderRow).getByTitle("Pin to top"));
    await waitFor(() => expect(titles()).toEqual(["older", "newer"]));
    expect(history.get()).toBe("/notes");
    const note = (await provider.getNotes()).find((n) => n.title === "older")!;
    expect(note.pinned).toBe(true);
    const row = screen.getAllByTestId("note-row")[0];
    expect(within(row).getByTitle("Unpin")).toBeTruthy();
    expect(within(row).getByTestId("pinned-glyph")).toBeTruthy();
  });

  it("closes the sort menu on a click outside it, not on one inside", async () => {
    await renderNotes();
    fireEvent.click(screen.getByTestId("sort-button"));
    fireEvent.click(screen.getByRole("menu"));
    expect(screen.queryByRole("menu")).not.toBeNull();
    fireEvent.click(screen.getByText("Notes"));
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("Notes: rows", () => {
  it("shows title, excerpt, word count and age, and opens the note on a click", async () => {
    let id = "";
    const { history } = await renderNotes(async (p) => {
      id = (await p.createNote({ title: "", content: "# Plan\n\n**one**" })).id;
    });
    const row = await waitFor(() => screen.getByTestId("note-row"));
    expect(within(row).getByTestId("note-title").textContent).toBe("Untitled");
    expect(row.textContent).toContain("Plan one");
    expect(row.textContent).toContain("3 words");
    expect(row.textContent).toContain("Just now");
    expect(row.classList.contains("note-card")).toBe(true);
    fireEvent.click(row);
    await waitFor(() => expect(history.get()).toBe(`/notes/${id}`));
  });
});

describe("Notes: filters", () => {
  it("filters by search, folder and any of the tags; Clear filters keeps the search", async () => {
    const ids: Record<string, string> = {};
    const { setters, pageState } = await renderNotes(async (p) => {
      ids.work = (await p.createFolder("Work")).id;
      ids.idea = (await p.createTag("idea")).id;
      ids.todo = (await p.createTag("todo")).id;
      await p.createNote({ title: "plan in work", folderId: ids.work });
      await p.createNote({ title: "plan idea", tagIds: [ids.idea] });
      await p.createNote({ title: "plan todo", tagIds: [ids.todo] });
      await p.createNote({ title: "other" });
    });
    setters.setNotes({ sortBy: "title", sortOrder: "asc" });
    await waitFor(() => expect(titles()).toHaveLength(4));
    expect(screen.queryByText("Clear filters")).toBeNull();

    typeSearch("PLAN");
    await waitFor(() => expect(titles()).toEqual(["plan idea", "plan in work", "plan todo"]));

    fireEvent.click(screen.getByText("idea"));
    fireEvent.click(screen.getByText("todo"));
    await waitFor(() => expect(titles()).toEqual(["plan idea", "plan todo"]));
    expect(pageState.notes.selectedTags).toEqual([ids.idea, ids.todo]);

    setters.setNotes({ selectedTags: [] });
    fireEvent.click(screen.getByText("Work"));
    await waitFor(() => expect(titles()).toEqual(["plan in work"]));

    fireEvent.click(screen.getByText("Clear filters"));
    await waitFor(() => expect(titles()).toHaveLength(3));
    expect([pageState.notes.selectedFolder, pageState.notes.selectedTags, pageState.notes.search]).toEqual([null, [], "PLAN"]);
    expect(screen.queryByText("Clear filters")).toBeNull();
  });

  it("drops a search answer that arrives after a newer search started", async () => {
    const { provider } = await renderNotes(async (p) => {
      await p.createNote({ title: "apple" });
      await p.createNote({ title: "apricot" });
    });
    await waitFor(() => expect(titles()).toHaveLength(2));
    const real = provider.getNotes.bind(provider);
    let releaseSlow!: () => void;
    const slow = new Promise<void>((r) => (releaseSlow = r));
    vi.spyOn(provider, "getNotes").mockImplementation(async (filter?: NoteFilter): Promise<Note[]> => {
      const answer = await real(filter);
      if (filter?.search === "ap") await slow;
      return answer;
    });
    typeSearch("ap");
    typeSearch("apr");
    await waitFor(() => expect(titles()).toEqual(["apricot"]));
    releaseSlow();
    await new Promise((r) => setTimeout(r, 20));
    expect(titles()).toEqual(["apricot"]);
  });

  it("hides the organise panel with its button and in a narrow window", async () => {
    const { pageState } = await renderNotes();
    await waitFor(() => screen.getByTestId("organize-panel"));
    fireEvent.click(screen.getByTitle("Toggle folders & tags"));
    expect(screen.queryByTestId("organize-panel")).toBeNull();
    expect(pageState.notes.showOrganize).toBe(false);
    fireEvent.click(screen.getByTitle("Toggle folders & tags"));
    expect(screen.getByTestId("organize-panel")).toBeTruthy();

    vi.stubGlobal("innerWidth", 767);
    window.dispatchEvent(new Event("resize"));
    await waitFor(() => expect(screen.queryByTestId("organize-panel")).toBeNull());
  });
});

describe("Notes: new notes from the dialog", () => {
  const withWorkAndIdea = async () => {
    const ids: Record<string, string> = {};
    const rendered = await renderNotes(async (p) => {
      ids.work = (await p.createFolder("Work")).id;
      ids.idea = (await p.createTag("idea")).id;
    });
    rendered.setters.setNotes({ selectedFolder: ids.work, selectedTags: [ids.idea] });
    return { ...rendered, ids };
  };
  const openDialogAndPick = async (card: () => HTMLElement) => {
    fireEvent.click(screen.getByText("+ New Note"));
    await waitFor(() => expect(screen.getByTestId("template-count").textContent).toBe("20 templates"));
    fireEvent.click(card());
  };
  const opened = async (history: { get(): string }) => {
    await waitFor(() => expect(history.get()).toMatch(/^\/notes\/[0-9a-f]{21}$/));
    expect(screen.queryByRole("dialog")).toBeNull();
    return history.get().split("/").pop()!;
  };

  it.each([
    ["a blank note", () => screen.getByTestId("blank-card"), ""],
    ["a note template", () => screen.getAllByTestId("note-template-card").find((c) => c.textContent.includes("Project Brief"))!, "# Project: Untitled\n"],
  ])("%s goes into the selected folder with the selected tags and counts as a new note", async (_name, card, contentStart) => {
    const { provider, history, ids } = await withWorkAndIdea();
    await openDialogAndPick(card);
    const id = await opened(history);
    const note = (await provider.getNote(id))!;
    expect([note.title, note.folderId, note.tagIds, note.format]).toEqual(["Untitled", ids.work, [ids.idea], "markdown"]);
    expect(note.content.startsWith(contentStart)).toBe(true);
    expect(note.content).not.toContain("{{");
    const created = await provider.getActivityEvents({ type: "note_create" });
    expect(created.map((a) => a.metadata?.noteId)).toEqual([id]);
  });

  it("a workflow ignores the filters and records no new-note activity", async () => {
    const { provider, history } = await withWorkAndIdea();
    await openDialogAndPick(() => screen.getAllByTestId("workflow-card").find((c) => c.textContent.includes("Habit Tracker"))!);
    const id = await opened(history);
    const note = (await provider.getNote(id))!;
    const habits = (await provider.getTags()).find((t) => t.name === "habits")!;
    expect([note.title, note.folderId, note.tagIds]).toEqual(["Habit Tracker", null, [habits.id]]);
    expect((await provider.getTasks()).length).toBe(5);
    expect(await provider.getActivityEvents({ type: "note_create" })).toEqual([]);
  });

  it("opens the dialog on qm:new-note and from Create your first note; closing creates nothing", async () => {
    const { provider } = await renderNotes();
    await waitFor(() => screen.getByText("No notes yet"));
    window.dispatchEvent(new CustomEvent("qm:new-note"));
    await waitFor(() => screen.getByRole("dialog"));
    fireEvent.click(screen.getByLabelText("Close"));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByText("Create your first note"));
    await waitFor(() => screen.getByRole("dialog"));
    expect(await provider.getNotes()).toEqual([]);
  });
});

describe("Notes: first screen", () => {
  it("shows the newest notes from a short read before the whole list has been read", async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    await renderNotes(async (p) => {
      for (const t of ["one", "two", "three"]) await p.createNote({ title: t });
      const getNotes = p.getNotes.bind(p);
      p.getNotes = async (filter?: NoteFilter) => {
        await held; // the whole list is slow to come
        return getNotes(filter);
      };
    });
    await waitFor(() => expect(titles()).toHaveLength(3));
    release();
    // Searching still goes through the whole list.
    typeSearch("tw");
    await waitFor(() => expect(titles()).toEqual(["two"]));
  });
});

describe("Notes: first screen", () => {
  it("shows a pinned note older than every newest one at the top before the whole list is read", async () => {
    await renderNotes(async (p) => {
      vi.useFakeTimers({ toFake: ["Date"] });
      try {
        const start = Date.parse("2026-02-01T10:00:00Z");
        vi.setSystemTime(start);
        const old = await p.createNote({ title: "old pinned" });
        await p.updateNote(old.id, { pinned: true });
        for (let i = 0; i < 80; i++) {
          vi.setSystemTime(start + (i + 1) * 60_000);
          await p.createNote({ title: `n${i}` });
        }
      } finally {
        vi.useRealTimers();
      }
      // A whole read that has not ended: only the first screen's reads answer.
      vi.spyOn(p, "getNotes").mockReturnValue(new Promise(() => {}));
    });
    await waitFor(() => expect(titles()[0]).toBe("old pinned"));
    expect(titles().slice(1, 4)).toEqual(["n79", "n78", "n77"]);
  });
});
