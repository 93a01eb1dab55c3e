import { describe, it, expect, vi, afterEach } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import type { DataProvider } from "../../core/provider";
import { renderOverStore } from "../../test-kit/notes-test-kit";
import { FOLDER_DRAG_TYPE, FolderTree } from "./FolderTree";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

let selected: () => string | null = () => null;
const onSelect = vi.fn();

async function renderTree(seed?: (p: DataProvider) => Promise<void>, initial: string | null = null) {
  onSelect.mockReset();
  const rendered = await renderOverStore(() => {
    const [sel, setSel] = createSignal<string | null>(initial);
    selected = sel;
    onSelect.mockImplementation((id: string | null) => setSel(id));
    return <FolderTree selectedFolderId={sel} onSelect={onSelect} />;
  }, seed);
  await waitFor(() => screen.getByText("All Notes"));
  return rendered;
}

const rowNames = () => Array.from(document.querySelectorAll<HTMLElement>("[data-folder-id]")).map((r) => r.textContent.replace(/[+×]/g, "").trim());
const row = (name: string) => Array.from(document.querySelectorAll<HTMLElement>("[data-folder-id]")).find((r) => r.textContent.includes(name))!;
const typeAndPress = (field: HTMLElement, text: string, key: string) => {
  fireEvent.input(field, { target: { value: text } });
  fireEvent.keyDown(field, { key });
};

describe("FolderTree: creating folders", () => {
  it("creates a top-level folder on Enter with trimmed text and ignores blank text", async () => {
    const { provider } = await renderTree();
    fireEvent.click(screen.getByText("+ New Folder"));
    const field = screen.getByPlaceholderText("Folder name");
    expect(screen.queryByText("+ New Folder")).toBeNull();
    typeAndPress(field, "   ", "Enter");
    expect(screen.getByPlaceholderText("Folder name")).toBeTruthy();
    typeAndPress(field, "  Work  ", "Enter");
    await waitFor(() => expect(rowNames()).toEqual(["Work"]));
    expect((await provider.getFolders()).map((f) => [f.name, f.parentId])).toEqual([["Work", null]]);
    expect(screen.getByText("+ New Folder")).toBeTruthy();
  });

  it("creates a subfolder from a row's + below its expanded children", async () => {
    const { provider } = await renderTree(async (p) => {
      const work = await p.createFolder("Work");
      await p.createFolder("Old", work.id);
    });
    await waitFor(() => expect(rowNames()).toEqual(["Work"]));
    fireEvent.click(screen.getByTitle("New subfolder"));
    expect(rowNames()).toEqual(["Work", "Old"]);
    typeAndPress(screen.getByPlaceholderText("Subfolder name"), "New", "Enter");
    await waitFor(() => expect(rowNames()).toEqual(["Work", "Old", "New"]));
    const folders = await provider.getFolders();
    expect(folders.find((f) => f.name === "New")!.parentId).toBe(folders.find((f) => f.name === "Work")!.id);
    expect(row("New").style.paddingLeft).toBe("28px");
  });

  it("closes the field on Escape without creating anything", async () => {
    const { provider } = await renderTree();
    fireEvent.click(screen.getByText("+ New Folder"));
    typeAndPress(screen.getByPlaceholderText("Folder name"), "Draft", "Escape");
    expect(screen.queryByPlaceholderText("Folder name")).toBeNull();
    expect(await provider.getFolders()).toEqual([]);
  });
});

describe("FolderTree: selecting and renaming", () => {
  it("selects a folder on a row click and All Notes on its entry; the chevron only expands", async () => {
    await renderTree(async (p) => {
      const a = await p.createFolder("A");
      await p.createFolder("Inner", a.id);
    });
    await waitFor(() => expect(rowNames()).toEqual(["A"]));
    fireEvent.click(screen.getByTestId("folder-chevron"));
    expect(rowNames()).toEqual(["A", "Inner"]);
    expect(onSelect).not.toHaveBeenCalled();
    fireEvent.click(row("Inner"));
    expect(onSelect).toHaveBeenLastCalledWith(selected());
    expect(row("Inner").getAttribute("aria-selected")).toBe("true");
    fireEvent.click(screen.getByText("All Notes"));
    expect(onSelect).toHaveBeenLastCalledWith(null);
  });

  it("keeps the field open and saves nothing for a blank name; Escape restores the row", async () => {
    const { provider } = await renderTree(async (p) => void (await p.createFolder("Work")));
    await waitFor(() => expect(rowNames()).toEqual(["Work"]));
    fireEvent.dblClick(row("Work"));
    const field = screen.getByLabelText("Folder name");
    typeAndPress(field, "   ", "Enter");
    fireEvent.blur(field);
    expect(screen.getByLabelText("Folder name")).toBeTruthy();
    fireEvent.keyDown(field, { key: "Escape" });
    expect(rowNames()).toEqual(["Work"]);
    expect((await provider.getFolders())[0].name).toBe("Work");
  });

  it.each([
    ["Enter", (f: HTMLElement) => fireEvent.keyDown(f, { key: "Enter" })],
    ["leaving the field", (f: HTMLElement) => fireEvent.blur(f)],
  ])("renames with the trimmed text on %s", async (_name, finish) => {
    const { provider } = await renderTree(async (p) => void (await p.createFolder("Work")));
    await waitFor(() => expect(rowNames()).toEqual(["Work"]));
    fireEvent.dblClick(row("Work"));
    const field = screen.getByLabelText("Folder name");
    fireEvent.input(field, { target: { value: " Jobs " } });
    finish(field);
    await waitFor(() => expect(rowNames()).toEqual(["Jobs"]));
    expect((await provider.getFolders()).map((f) => f.name)).toEqual(["Jobs"]);
  });
});

describe("FolderTree: deleting", () => {
  const nested = async (p: DataProvider) => {
    const top = await p.createFolder("Top");
    const mid = await p.createFolder("Mid", top.id);
    await p.createFolder("Low", mid.id);
    await p.createFolder("Other");
  };

  it.each([
    ["yes", true, ["Other"]],
    ["no", false, ["Top", "Mid", "Low", "Other"]],
  ])("asks once before deleting a folder with subfolders; on %s", async (_n, answer, left) => {
    const ask = vi.spyOn(window, "confirm").mockReturnValue(answer);
    const { provider } = await renderTree(nested);
    await waitFor(() => expect(rowNames()).toEqual(["Top", "Other"]));
    fireEvent.click(row("Top").querySelector('[title="Delete folder"]')!);
    await waitFor(() => expect(ask).toHaveBeenCalledTimes(1));
    expect(ask).toHaveBeenCalledWith("Delete folder and all subfolders?");
    await waitFor(async () => expect((await provider.getFolders()).map((f) => f.name)).toEqual(left));
  });

  it("deletes a folder without subfolders at once and selects All Notes when it was selected", async () => {
    const ask = vi.spyOn(window, "confirm");
    let otherId = "";
    const { provider } = await renderTree(async (p) => {
      await nested(p);
      otherId = (await p.getFolders()).find((f) => f.name === "Other")!.id;
    });
    fireEvent.click(await waitFor(() => row("Other")));
    fireEvent.click(row("Other").querySelector('[title="Delete folder"]')!);
    await waitFor(() => expect(rowNames()).toEqual(["Top"]));
    expect(ask).not.toHaveBeenCalled();
    await waitFor(() => expect(onSelect).toHaveBeenLastCalledWith(null));
    expect((await provider.getFolders()).some((f) => f.id === otherId)).toBe(false);
  });
});

describe("FolderTree: dragging", () => {
  /** A drag event carrying a folder id, as the browser would deliver it. */
  const drag = (type: string, id: string) => {
    const event = new Event(type, { bubbles: true, cancelable: true });
    Object.defineProperty(event, "dataTransfer", {
      value: { types: [FOLDER_DRAG_TYPE], getData: (t: string) => (t === FOLDER_DRAG_TYPE ? id : ""), dropEffect: "none" },
    });
    return event;
  };

  it("moves a dropped folder under the target under its own id, expands the target and keeps the selection", async () => {
    const ids: Record<string, string> = {};
    const { provider } = await renderTree(async (p) => {
      for (const name of ["A", "B"]) ids[name] = (await p.createFolder(name)).id;
    });
    await waitFor(() => expect(rowNames()).toEqual(["A", "B"]));
    fireEvent.click(row("A"));
    expect(selected()).toBe(ids.A);

    const over = drag("dragover", ids.A);
    row("B").dispatchEvent(over);
    expect(over.defaultPrevented).toBe(true);
    row("B").dispatchEvent(drag("drop", ids.A));

    await waitFor(() => expect(rowNames()).toEqual(["B", "A"]));
    const folders = await provider.getFolders();
    expect(folders.map((f) => [f.id, f.parentId])).toEqual([[ids.A, ids.B], [ids.B, null]]);
    expect(selected()).toBe(ids.A);
  });

  it("ignores a drag that carries no folder", async () => {
    await renderTree(async (p) => void (await p.createFolder("A")));
    const plain = new Event("dragover", { bubbles: true, cancelable: true });
    Object.defineProperty(plain, "dataTransfer", { value: { types: ["text/plain"] } });
    (await waitFor(() => row("A"))).dispatchEvent(plain);
    expect(plain.defaultPrevented).toBe(false);
  });
});
