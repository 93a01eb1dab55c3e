import { describe, it, expect, vi, afterEach } from "vitest";
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { renderOverStore } from "../../test-kit/notes-test-kit";
import { TagBar } from "./TagBar";
import { TagPicker } from "./TagPicker";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const chipNames = () => screen.queryAllByTestId("tag-chip").map((c) => c.querySelector("button")!.textContent);

describe("TagBar", () => {
  it("gives a new tag the palette colour after the loaded tags, without checking for duplicates", async () => {
    // The store seeds the system tag "personal", so three more make four.
    const { provider } = await renderOverStore(
      () => <TagBar selectedTagIds={() => []} onToggle={() => {}} />,
      async (p) => {
        for (const name of ["a", "b", "c"]) await p.createTag(name);
      },
    );
    await waitFor(() => expect(chipNames()).toEqual(["personal", "a", "b", "c"]));
    const heard = vi.fn();
    window.addEventListener("qm:tags-changed", heard);

    fireEvent.click(screen.getByText("+ tag"));
    const field = screen.getByPlaceholderText<HTMLInputElement>("tag name");
    fireEvent.input(field, { target: { value: "  a  " } });
    fireEvent.keyDown(field, { key: "Enter" });

    await waitFor(() => expect(chipNames()).toEqual(["personal", "a", "b", "c", "a"]));
    const created = (await provider.getTags())[4];
    expect([created.name, created.color]).toEqual(["a", "#be4bdb"]);
    expect(screen.queryByPlaceholderText("tag name")).toBeNull();
    expect(heard).toHaveBeenCalled();
    window.removeEventListener("qm:tags-changed", heard);
  });

  it.each([
    ["Enter with blank text", (f: HTMLElement) => fireEvent.keyDown(f, { key: "Enter" }), "   ", true],
    ["Escape", (f: HTMLElement) => fireEvent.keyDown(f, { key: "Escape" }), "draft", false],
    ["leaving it empty", (f: HTMLElement) => fireEvent.blur(f), "", false],
    ["leaving it with text", (f: HTMLElement) => fireEvent.blur(f), "draft", true],
  ])("%s creates nothing; the field stays open: %s", async (_name, act, text, staysOpen) => {
    const { provider } = await renderOverStore(() => <TagBar selectedTagIds={() => []} onToggle={() => {}} />);
    await waitFor(() => expect(chipNames()).toEqual(["personal"]));
    fireEvent.click(screen.getByText("+ tag"));
    const field = screen.getByPlaceholderText("tag name");
    fireEvent.input(field, { target: { value: text } });
    act(field);
    await Promise.resolve();
    expect(screen.queryByPlaceholderText("tag name") !== null).toBe(staysOpen);
    expect((await provider.getTags()).map((t) => t.name)).toEqual(["personal"]);
  });

  it("toggles on a chip click, deletes with × at once without toggling, and offers no × on a system tag", async () => {
    const onToggle = vi.fn();
    const ask = vi.spyOn(window, "confirm");
    let ids: string[] = [];
    const { provider } = await renderOverStore(
      () => <TagBar selectedTagIds={() => ids.slice(0, 1)} onToggle={onToggle} />,
      async (p) => {
        await p.createTag("idea", "#40c057");
        ids = (await p.getTags()).map((t) => t.id);
      },
    );
    await waitFor(() => expect(chipNames()).toEqual(["personal", "idea"]));
    expect(document.querySelector('[aria-label="Delete tag personal"]')).toBeNull();
    expect(screen.getAllByTestId("tag-chip").map((c) => c.dataset.selected)).toEqual(["true", "false"]);

    fireEvent.click(screen.getByText("idea"));
    expect(onToggle).toHaveBeenCalledWith(ids[1]);

    onToggle.mockClear();
    fireEvent.click(screen.getByRole("button", { name: "Delete tag idea" }));
    await waitFor(() => expect(chipNames()).toEqual(["personal"]));
    expect((await provider.getTags()).map((t) => t.name)).toEqual(["personal"]);
    expect(onToggle).not.toHaveBeenCalled();
    expect(ask).not.toHaveBeenCalled();
  });

  it("draws a chip's dot in its colour, its text a readable mix of it, on a faint background; a colourless tag in the default grey", async () => {
    await renderOverStore(
      () => <TagBar selectedTagIds={() => []} onToggle={() => {}} />,
      async (p) => {
        await p.createTag("plain");
      },
    );
    await waitFor(() => expect(chipNames()).toEqual(["personal", "plain"]));
    const [personal, plain] = screen.getAllByTestId("tag-chip");
    const dot = (chip: HTMLElement) => (chip.querySelector("span.rounded-full") as HTMLElement).style.backgroundColor;
    expect([dot(personal), dot(plain)]).toEqual(["rgb(34, 139, 230)", "rgb(134, 142, 150)"]);
    // Outside a theme context the chips are drawn for Paper: the blue darkened until it reads.
    expect(personal.style.color).toBe("rgb(24, 100, 166)");
    // Not pressed: the fainter tint.
    expect(plain.style.backgroundColor).toBe("rgba(134, 142, 150, 0.063)");
  });
});

describe("TagPicker", () => {
  it("removes a chosen tag and appends an unchosen one", async () => {
    const changes: string[][] = [];
    const ids: Record<string, string> = {};
    await renderOverStore(
      () => {
        const [selected, setSelected] = createSignal<string[]>([ids.a, ids.b]);
        return (
          <TagPicker
            selectedIds={selected()}
            onChange={(next) => {
              changes.push(next);
              setSelected(next);
            }}
          />
        );
      },
      async (p) => {
        for (const name of ["a", "b", "c"]) ids[name] = (await p.createTag(name)).id;
      },
    );
    await waitFor(() => screen.getByText("c"));
    fireEvent.click(screen.getByText("a"));
    fireEvent.click(screen.getByText("c"));
    expect(changes).toEqual([[ids.b], [ids.b, ids.c]]);
  });
});
