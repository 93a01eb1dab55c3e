import { MemoryRouter, Route } from "@solidjs/router";
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import Trash from "./Trash";
import { trashFirstRows } from "./trash-actions";
import { ANNOUNCER_ID } from "../../components/announce/announce";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** Archives notes with these titles, each changed a minute after the one before. */
async function archive(provider: DataProvider, titles: string[]): Promise<string[]> {
  const ids: string[] = [];
  vi.useFakeTimers({ toFake: ["Date"] });
  try {
    let at = Date.parse("2026-03-01T10:00:00Z");
    for (const title of titles) {
      vi.setSystemTime(at);
      const note = await provider.createNote({ title, content: `${title} body` });
      await provider.updateNote(note.id, { archived: true });
      ids.push(note.id);
      at += 60_000;
    }
  } finally {
    vi.useRealTimers();
  }
  return ids;
}

async function renderTrash(seed: (p: DataProvider) => Promise<unknown>) {
  return renderOverMemoryStore({
    path: "/trash",
    seed,
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/trash" component={Trash} />
      </MemoryRouter>
    ),
  });
}

const rows = () => screen.queryAllByTestId("trash-title").map((e) => e.textContent);

describe("Trash: listing", () => {
  it("lists the archived notes of the memory store newest first, with their number", async () => {
    await renderTrash(async (p) => {
      await archive(p, ["first", "second", "third"]);
      await p.createNote({ title: "kept out" });
    });
    await waitFor(() => expect(rows()).toEqual(["third", "second", "first"]));
    expect(screen.getByTestId("trash-count").textContent).toBe("3");
    expect(screen.getAllByText(/^Deleted /)).toHaveLength(3);
  });

  // More notes than a first screen holds, so that the whole list is read after it.
  const titles = Array.from({ length: trashFirstRows() + 2 }, (_, i) => `n${String(i).padStart(2, "0")}`);
  const newestFirst = [...titles].reverse();

  it.each([
    ["the first read", true, []],
    ["the whole read after a first screen", false, newestFirst.slice(0, trashFirstRows())],
  ] as const)("shows an error when %s fails, and the rows read before it", async (_name, firstFails, shown) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { provider } = await renderTrash(async (p) => {
      await archive(p, titles);
      const real = p.getArchivedNotes.bind(p);
      vi.spyOn(p, "getArchivedNotes").mockImplementation((limit) => ((limit === undefined) !== firstFails ? Promise.reject(new Error("disk gone")) : real(limit)));
    });
    await screen.findByRole("alert");
    expect(screen.getByRole("alert").textContent).toBe("The Trash could not be listed.");
    expect(rows()).toEqual(shown);
    expect(screen.queryByText("Trash is empty") !== null).toBe(shown.length === 0);
    expect(provider.getArchivedNotes).toHaveBeenCalledTimes(firstFails ? 1 : 2);
  });

  it("shows the newest rows first; the number, Empty Trash and the empty state wait for the whole list", async () => {
    let ids: string[] = [];
    let release = (_: unknown) => {};
    const { provider } = await renderTrash(async (p) => {
      ids = await archive(p, titles);
      // The whole list as read before the restore below: the restored note must still stay out.
      const whole = await p.getArchivedNotes();
      const rest = new Promise<Note[]>((resolve) => (release = () => resolve(whole)));
      const real = p.getArchivedNotes.bind(p);
      vi.spyOn(p, "getArchivedNotes").mockImplementation((limit) => (limit === undefined ? rest : real(limit)));
    });
    await waitFor(() => expect(rows()).toEqual(newestFirst.slice(0, trashFirstRows())));
    expect(screen.queryByTestId("trash-count")).toBeNull();
    expect(screen.queryByText("Empty Trash")).toBeNull();

    fireEvent.click(screen.getAllByText("Restore")[0]);
    await waitFor(() => expect(rows()).toEqual(newestFirst.slice(1, trashFirstRows())));
    expect((await provider.getNote(ids[ids.length - 1]))?.archived).toBe(false);
    const restoreNext = screen.getAllByText("Restore")[0];
    restoreNext.focus();

    release(null);
    await waitFor(() => expect(rows()).toEqual(newestFirst.slice(1)));
    expect(screen.getByTestId("trash-count").textContent).toBe(String(trashFirstRows() + 1));
    expect(screen.getByText("Empty Trash")).toBeTruthy();
    expect(document.activeElement).toBe(restoreNext);
  });
});

describe("Trash: restore and delete", () => {
  it("restores without asking and deletes only after a yes", async () => {
    const confirm = vi.fn(() => false);
    vi.stubGlobal("confirm", confirm);
    let ids: string[] = [];
    const { provider } = await renderTrash(async (p) => (ids = await archive(p, ["old", "new"])));
    await waitFor(() => expect(rows()).toEqual(["new", "old"]));

    fireEvent.click(screen.getAllByText("Restore")[0]);
    await waitFor(() => expect(rows()).toEqual(["old"]));
    expect((await provider.getNote(ids[1]))?.archived).toBe(false);
    expect(confirm).not.toHaveBeenCalled();

    fireEvent.click(screen.getByText("Delete"));
    await waitFor(() => expect(confirm).toHaveBeenCalledWith("Permanently delete this note? This cannot be undone."));
    expect(await provider.getNote(ids[0])).not.toBeNull();
    expect(rows()).toEqual(["old"]);

    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByText("Delete"));
    await waitFor(() => expect(rows()).toEqual([]));
    expect(await provider.getNote(ids[0])).toBeNull();
    expect(screen.getByText("Trash is empty")).toBeTruthy();
  });

  it("tells a screen reader what each action did and keeps the keyboard in the list", async () => {
    vi.stubGlobal("confirm", () => true);
    await renderTrash((p) => archive(p, ["Draft", "Agenda", "Recipe"]));
    await waitFor(() => expect(rows()).toEqual(["Recipe", "Agenda", "Draft"]));
    const said = () => document.getElementById(ANNOUNCER_ID)?.textContent;
    const restoreRecipe = screen.getByRole("button", { name: "Restore Recipe" });
    restoreRecipe.focus();
    fireEvent.click(restoreRecipe);
    await waitFor(() => expect(said()).toBe("Recipe restored"));
    expect(document.getElementById(ANNOUNCER_ID)?.getAttribute("role")).toBe("status");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Restore Agenda" }));

    const deleteDraft = screen.getByRole("button", { name: "Delete Draft" });
    deleteDraft.focus();
    fireEvent.click(deleteDraft);
    await waitFor(() => expect(said()).toBe("Draft deleted for good"));
    // The last row went: the keyboard moves up to the row before it.
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Restore Agenda" }));

    fireEvent.click(screen.getByText("Empty Trash"));
    await waitFor(() => expect(said()).toBe("Trash emptied"));
    expect(document.activeElement).toBe(screen.getByTestId("trash-list"));
  });

  it("a failed restore keeps the row and says so", async () => {
    const { provider } = await renderTrash((p) => archive(p, ["stuck"]));
    await waitFor(() => expect(rows()).toEqual(["stuck"]));
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(provider, "updateNote").mockRejectedValue(new Error("locked"));
    fireEvent.click(screen.getByText("Restore"));
    expect((await screen.findByRole("alert")).textContent).toBe("The note could not be restored.");
    expect(rows()).toEqual(["stuck"]);
  });
});

describe("Trash: Empty Trash", () => {
  it("asks with the number and the plural form, even for one note", async () => {
    const confirm = vi.fn(() => false);
    vi.stubGlobal("confirm", confirm);
    await renderTrash((p) => archive(p, ["only"]));
    await waitFor(() => expect(rows()).toEqual(["only"]));
    fireEvent.click(screen.getByText("Empty Trash"));
    await waitFor(() => expect(confirm).toHaveBeenCalledWith("Permanently delete 1 notes? This cannot be undone."));
    expect(rows()).toEqual(["only"]);
  });

  it("deletes one after another; after a failure partway the rows are the notes left", async () => {
    vi.stubGlobal("confirm", () => true);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { provider } = await renderTrash((p) => archive(p, ["a", "b", "c"]));
    await waitFor(() => expect(rows()).toEqual(["c", "b", "a"]));
    const realDelete = provider.deleteNote.bind(provider);
    const order: string[] = [];
    let calls = 0;
    vi.spyOn(provider, "deleteNote").mockImplementation(async (id) => {
      if (++calls === 2) throw new Error("disk full");
      order.push((await provider.getNote(id))!.title);
      return realDelete(id);
    });
    fireEvent.click(screen.getByText("Empty Trash"));
    expect((await screen.findByRole("alert")).textContent).toBe("The Trash could not be emptied.");
    await waitFor(() => expect(rows()).toEqual(["b", "a"]));
    expect(order).toEqual(["c"]);
    expect((await provider.getArchivedNotes()).map((n) => n.title).sort()).toEqual(["a", "b"]);
  });
});
