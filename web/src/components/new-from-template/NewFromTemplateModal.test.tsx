import { describe, it, expect, vi, afterEach } from "vitest";
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { toDateKey } from "../../core/ids";
import type { DataProvider } from "../../core/provider";
import { renderOverStore } from "../../test-kit/notes-test-kit";
import { NewFromTemplateModal } from "./NewFromTemplateModal";
import type { TemplateChoice } from "./template-choice";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

let setOpen: (open: boolean) => void = () => {};
const onClose = vi.fn();
const onSelect = vi.fn<(choice: TemplateChoice) => void>();

async function renderModal(seed?: (p: DataProvider) => Promise<void>) {
  onClose.mockReset();
  onSelect.mockReset();
  const rendered = await renderOverStore(() => {
    const [open, set] = createSignal(true);
    setOpen = set;
    return <NewFromTemplateModal open={open()} onClose={onClose} onSelect={onSelect} />;
  }, seed);
  await waitFor(() => expect(screen.getByTestId("template-count").textContent).not.toBe("0 templates"));
  return rendered;
}

const tabLabels = () => screen.getAllByRole("tab").map((t) => t.textContent);
const searchBox = () => screen.getByPlaceholderText<HTMLInputElement>("Search templates...");
const count = () => screen.getByTestId("template-count").textContent;

describe("NewFromTemplateModal: what it offers", () => {
  it("seeds the built-ins and offers the tabs that have templates", async () => {
    const { provider } = await renderModal();
    expect(count()).toBe("20 templates");
    expect(tabLabels()).toEqual(["All", "Workflows", "Daily Journal", "Note", "Lifestyle"]);
    expect((await provider.getNoteTemplates()).length).toBe(16);
    expect((await provider.getWorkflowTemplates()).length).toBe(4);
    expect(screen.getByText("Creates tags + tasks + note")).toBeTruthy();
    expect(screen.getByText("Note Templates")).toBeTruthy();
  });

  it("adds the Custom tab for a template of the user's", async () => {
    await renderModal(async (p) => {
      await p.createNoteTemplate({ name: "Mine", description: "", content: "x", category: "custom", tagNames: [], builtIn: false, sortOrder: 99 });
    });
    expect(tabLabels()).toContain("Custom");
    fireEvent.click(screen.getByRole("tab", { name: "Custom" }));
    expect(screen.getAllByTestId("note-template-card").map((c) => c.querySelector("span")!.textContent)).toEqual(["Mine"]);
    expect(screen.queryByTestId("blank-card")).toBeNull();
  });

  it("shows a workflow's chips, counting top-level tasks only", async () => {
    await renderModal();
    const travel = screen.getAllByTestId("workflow-card").find((c) => c.textContent.includes("Travel Planner"))!;
    const chips = Array.from(travel.querySelectorAll("span.rounded-full")).map((c) => c.textContent);
    expect(chips).toEqual(["1 note", "5 tasks", "#travel"]);
  });

  it.each([
    ["workflow", "Workflows", { workflows: 4, notes: 0, blank: false }],
    ["daily", "Daily Journal", { workflows: 0, notes: 6, blank: false }],
    ["note", "Note", { workflows: 0, notes: 8, blank: true }],
  ])("tab %s shows its cards", async (_id, label, expected) => {
    await renderModal();
    fireEvent.click(screen.getByRole("tab", { name: label }));
    expect({
      workflows: screen.queryAllByTestId("workflow-card").length,
      notes: screen.queryAllByTestId("note-template-card").length,
      blank: screen.queryByTestId("blank-card") !== null,
    }).toEqual(expected);
  });

  it("filters as the user types and reports a search without match", async () => {
    await renderModal();
    fireEvent.input(searchBox(), { target: { value: "FITNESS" } });
    expect(screen.getAllByTestId("workflow-card").map((c) => c.querySelector("span")!.textContent)).toEqual(["Fitness Log"]);
    expect(count()).toBe("1 template");
    fireEvent.input(searchBox(), { target: { value: "  nothing-here " } });
    expect(screen.getByText('No templates match "nothing-here"')).toBeTruthy();
    expect(count()).toBe("0 templates");
    expect(screen.queryByTestId("blank-card")).toBeNull();
  });
});

describe("NewFromTemplateModal: choosing and dismissing", () => {
  it.each([
    ["the blank card", () => screen.getByTestId("blank-card"), { kind: "blank" }],
    ["a note template", () => screen.getAllByTestId("note-template-card").find((c) => c.textContent.includes("Meeting Notes"))!, { kind: "note", name: "Meeting Notes" }],
    ["a workflow", () => screen.getAllByTestId("workflow-card").find((c) => c.textContent.includes("Pomodoro"))!, { kind: "workflow", name: "Pomodoro" }],
  ])("hands back %s without closing itself", async (_name, card, expected) => {
    await renderModal();
    fireEvent.click(card());
    expect(onSelect).toHaveBeenCalledTimes(1);
    const choice = onSelect.mock.calls[0][0];
    expect({ kind: choice.kind, ...("template" in choice ? { name: choice.template.name } : {}) }).toEqual(expected);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("asks a workflow that counts back for its date, two weeks ahead unless changed, before handing it back", async () => {
    await renderModal();
    fireEvent.click(screen.getAllByTestId("workflow-card").find((c) => c.textContent.includes("Travel Planner"))!);
    expect(onSelect).not.toHaveBeenCalled();
    const panel = screen.getByTestId("workflow-date");
    const box = panel.querySelector('input[type="date"]') as HTMLInputElement;
    const now = new Date();
    const inTwoWeeks = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 14);
    expect(box.value).toBe(toDateKey(inTwoWeeks));
    expect(screen.queryAllByTestId("workflow-card")).toEqual([]);

    fireEvent.click(within(panel).getByRole("button", { name: "Create" }));
    expect(onSelect).toHaveBeenCalledTimes(1);
    const choice = onSelect.mock.calls[0][0];
    expect(choice.kind === "workflow" && [choice.template.name, choice.base]).toEqual(["Travel Planner", inTwoWeeks]);

    fireEvent.click(within(panel).getByRole("button", { name: "Back" }));
    expect(screen.queryByTestId("workflow-date")).toBeNull();
    expect(screen.getAllByTestId("workflow-card").length).toBeGreaterThan(0);
  });

  it("Escape in a search box with text only empties it; the next Escape closes", async () => {
    await renderModal();
    fireEvent.input(searchBox(), { target: { value: " " } });
    fireEvent.keyDown(searchBox(), { key: "Escape" });
    expect(searchBox().value).toBe("");
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(searchBox(), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes from the close button and the dimmed layer, not from a click inside", async () => {
    await renderModal();
    fireEvent.click(within(screen.getByRole("dialog")).getByText("New from Template"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("template-modal-backdrop"));
    fireEvent.click(screen.getByLabelText("Close"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("starts every opening on All with an empty search and focuses the search box", async () => {
    await renderModal();
    fireEvent.click(screen.getByRole("tab", { name: "Daily Journal" }));
    fireEvent.input(searchBox(), { target: { value: "stoic" } });
    setOpen(false);
    expect(screen.queryByRole("dialog")).toBeNull();
    setOpen(true);
    await waitFor(() => expect(searchBox().value).toBe(""));
    expect(screen.getByRole("tab", { name: "All" }).getAttribute("aria-selected")).toBe("true");
    await waitFor(() => expect(document.activeElement).toBe(searchBox()));
  });

  it("keeps the previous lists, tab and search when seeding fails", async () => {
    const { provider } = await renderModal();
    setOpen(false);
    setOpen(true);
    await waitFor(() => expect(document.activeElement).toBe(searchBox()));
    fireEvent.click(screen.getByRole("tab", { name: "Note" }));
    fireEvent.input(searchBox(), { target: { value: "meeting" } });
    setOpen(false);
    vi.spyOn(provider, "getNoteTemplates").mockRejectedValue(new Error("disk gone"));
    setOpen(true);
    await new Promise((r) => setTimeout(r, 80));
    expect(searchBox().value).toBe("meeting");
    expect(screen.getByRole("tab", { name: "Note" }).getAttribute("aria-selected")).toBe("true");
    expect(count()).toBe("2 templates");
  });
});
