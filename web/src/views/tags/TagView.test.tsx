import { MemoryRouter, Route } from "@solidjs/router";
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import { FIRST_SCREEN_ROWS, type DataProvider } from "../../core/provider";
import type { Note } from "../../core/records";
import { renderOverMemoryStore } from "../../test-kit/memory-store-render";
import TagView from "./TagView";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function renderTags(path: string, seed: (p: DataProvider) => Promise<unknown>) {
  const changes = vi.fn();
  window.addEventListener("qm:tags-changed", changes);
  const rendered = await renderOverMemoryStore({
    path,
    seed,
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/tags/:name" component={TagView} />
        <Route path="/notes/:id" component={() => <p>Note page</p>} />
      </MemoryRouter>
    ),
  });
  await screen.findByTestId("tag-view");
  return { ...rendered, changes, stop: () => window.removeEventListener("qm:tags-changed", changes) };
}

const row = (path: string) => document.querySelector(`[data-tag-path="${path}"]`) as HTMLElement;
const badge = (path: string) => row(path)?.querySelector("[data-testid=tag-badge]")?.textContent ?? null;
const noteTitles = () => screen.queryAllByTestId("tag-note-title").map((e) => e.textContent);
const counts = () => screen.getByTestId("tag-counts").textContent;
const treePaths = () => [...document.querySelectorAll("[data-tag-path]")].map((e) => e.getAttribute("data-tag-path"));

/** A first screen that is not all of it: `shown` and a screen's worth of notes without a tag, which no tag lists. */
const partFirstScreen = (shown: Note[], like: Note): Note[] => [...shown, ...Array.from({ length: FIRST_SCREEN_ROWS + 1 - shown.length }, (_, i) => ({ ...like, id: `filler-${i}`, tagIds: [] }))];

const seedWork = async (p: DataProvider) => {
  const work = await p.createTag("work");
  const meetings = await p.createTag("work/meetings");
  await p.createNote({ title: "A", tagIds: [work.id] });
  await p.createNote({ title: "B", tagIds: [work.id, meetings.id] });
};

describe("TagView: tree and selection", () => {
  it("gives up the reads of every tagged note and every task when the page is left before they end", async () => {
    const asked: AbortSignal[] = [];
    const never = (options?: { signal?: AbortSignal }) => (options?.signal && asked.push(options.signal), new Promise<never>(() => {}));
    const { unmount, stop } = await renderTags("/tags/work", async (p) => {
      await seedWork(p);
      const [like] = await p.getNotes();
      vi.spyOn(p, "getTaggedNotes").mockImplementation((limit, options) => (limit === undefined ? never(options) : Promise.resolve(partFirstScreen([], like))));
      vi.spyOn(p, "getTasks").mockImplementation((_filter, options) => never(options));
    });
    await waitFor(() => expect(asked).toHaveLength(2));
    expect(asked.map((s) => s.aborted)).toEqual([false, false]);
    unmount();
    stop();
    expect(asked.map((s) => s.aborted)).toEqual([true, true]);
  });

  it("rolls counts up and lists each note of the branch once", async () => {
    const { history, stop } = await renderTags("/tags/work", seedWork);
    await waitFor(() => expect(badge("work")).toBe("3"));
    expect(badge("work/meetings")).toBe("1");
    expect(noteTitles().sort()).toEqual(["A", "B"]);
    expect(counts()).toBe("2 notes · 0 tasks · 0 events");
    fireEvent.click(row("work/meetings"));
    await waitFor(() => expect(history.get()).toBe("/tags/work%2Fmeetings"));
    expect(noteTitles()).toEqual(["B"]);
    // From the keyboard: a row takes the focus and Enter or Space selects it; keys in its chevron do not.
    expect(row("work").tabIndex).toBe(0);
    fireEvent.keyDown(row("work").querySelector("button")!, { key: "Enter" });
    expect(history.get()).toBe("/tags/work%2Fmeetings");
    fireEvent.keyDown(row("work"), { key: "Enter" });
    await waitFor(() => expect(history.get()).toBe("/tags/work"));
    fireEvent.keyDown(row("work/meetings"), { key: " " });
    await waitFor(() => expect(history.get()).toBe("/tags/work%2Fmeetings"));
    stop();
  });

  it("shows the newest tagged notes before all of them and every task are read, and the counts only then", async () => {
    let release = () => {};
    let wholeTasksAsked = () => false;
    const { stop } = await renderTags("/tags/work", async (p) => {
      await seedWork(p);
      await p.createTask({ title: "plan", tagIds: [(await p.getTags()).find((t) => t.name === "work")!.id] });
      const whole = await p.getNotes();
      // The first screen saw B only; every tagged note and task arrives when released.
      const held = new Promise<void>((resolve) => (release = resolve));
      const getTagged = p.getTaggedNotes.bind(p);
      vi.spyOn(p, "getTaggedNotes").mockImplementation((limit, options) =>
        limit === undefined ? held.then(() => getTagged(limit, options)) : Promise.resolve(partFirstScreen(whole.filter((n) => n.title === "B"), whole[0])),
      );
      // The tasks as read before anything is added here, answered late.
      const tasksBefore = await p.getTasks();
      const getTasks = vi.spyOn(p, "getTasks").mockImplementationOnce(() => held.then(() => tasksBefore));
      wholeTasksAsked = () => getTasks.mock.calls.length > 0;
    });
    await waitFor(() => expect(noteTitles()).toEqual(["B"]));
    // The whole read begins once the first notes are drawn.
    await waitFor(() => expect(wholeTasksAsked()).toBe(true));
    expect(screen.queryByText("plan")).toBeNull();
    expect(badge("work")).toBeNull();
    expect(counts()).toBe("");
    expect(screen.queryByText(/^No items tagged/)).toBeNull();

    // A task added meanwhile stays once the whole lists arrive, though their read began before it.
    fireEvent.click(screen.getByRole("button", { name: "New task with #work" }));
    const field = screen.getByPlaceholderText("New task with #work");
    fireEvent.input(field, { target: { value: "Call Ana" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await screen.findByText("Call Ana");

    release();
    await waitFor(() => expect(counts()).toBe("2 notes · 2 tasks · 0 events"));
    expect(noteTitles().sort()).toEqual(["A", "B"]);
    expect(screen.getByText("plan")).toBeTruthy();
    expect(screen.getByText("Call Ana")).toBeTruthy();
    expect(badge("work")).toBe("5");
    stop();
  });

  it("a level no tag names offers no rename and its swatches do nothing; its sub-tag chip selects the child", async () => {
    const { provider, stop } = await renderTags("/tags/projects", async (p) => {
      const alpha = await p.createTag("projects/alpha");
      await p.createTask({ title: "ship it", tagIds: [alpha.id] });
    });
    await screen.findByText("ship it");
    expect(row("projects").querySelector("[data-testid=tag-dot]")).toBeNull();
    expect(screen.queryByRole("button", { name: "Rename tag" })).toBeNull();
    fireEvent.dblClick(screen.getByRole("heading", { level: 1 }));
    expect(screen.queryByRole("textbox", { name: "Tag name" })).toBeNull();
    const update = vi.spyOn(provider, "updateTag");
    fireEvent.click(screen.getByTestId("tag-color-button"));
    fireEvent.click(within(screen.getByTestId("tag-color-popover")).getByTitle("#40c057"));
    expect(update).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("sub-tag"));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("projects/alpha");
    stop();
  });

  it("reads a stray % in the address as text", async () => {
    const { stop } = await renderTags("/tags/100%", async (p) => {
      const t = await p.createTag("100%");
      await p.createNote({ title: "all in", tagIds: [t.id] });
    });
    await waitFor(() => expect(noteTitles()).toEqual(["all in"]));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("100%");
    stop();
  });
});

describe("TagView: rename and colour", () => {
  it("renames work to job, leaving work/meetings in place, and tells the sidebar", async () => {
    const { provider, history, changes, stop } = await renderTags("/tags/work", seedWork);
    fireEvent.click(await screen.findByRole("button", { name: "Rename tag" }));
    const field = screen.getByRole<HTMLInputElement>("textbox", { name: "Tag name" });
    fireEvent.input(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.queryByRole("textbox", { name: "Tag name" })).not.toBeNull();
    fireEvent.input(field, { target: { value: " job " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(history.get()).toBe("/tags/job"));
    expect(changes).toHaveBeenCalledTimes(1);
    expect((await provider.getTags()).map((t) => t.name).sort()).toEqual(["job", "personal", "work/meetings"]);
    expect(treePaths()).toEqual(["job", "personal", "work", "work/meetings"]);
    // The counts come with the read of every note and task, once the page is idle.
    await waitFor(() => expect([badge("job"), badge("work")]).toEqual(["2", "1"]));
    stop();
  });

  it.each([
    ["another tag's name in other letter case", "WORK/Meetings", 'A tag named "work/meetings" already exists. Choose another name.'],
    ["the system tag's name", "Personal", 'A tag named "personal" already exists. Choose another name.'],
  ])("refuses a rename onto %s with a message in the field, writing nothing", async (_name, typed, message) => {
    const { provider, history, changes, stop } = await renderTags("/tags/work", seedWork);
    const before = await provider.getTags();
    const update = vi.spyOn(provider, "updateTag");
    fireEvent.click(await screen.findByRole("button", { name: "Rename tag" }));
    const field = screen.getByRole<HTMLInputElement>("textbox", { name: "Tag name" });
    fireEvent.input(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect((await screen.findByRole("alert")).textContent).toBe(message);
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect([update.mock.calls.length, changes.mock.calls.length, history.get()]).toEqual([0, 0, "/tags/work"]);
    expect(await provider.getTags()).toEqual(before);
    // Its own name in other letters is no clash.
    fireEvent.input(field, { target: { value: "Work" } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(history.get()).toBe("/tags/Work"));
    stop();
  });

  it("the system tag has no rename but its colour changes, and Remove color stores none", async () => {
    const { provider, changes, stop } = await renderTags("/tags/personal", async () => {});
    await screen.findByTestId("tag-color-button");
    expect(screen.queryByRole("button", { name: "Rename tag" })).toBeNull();
    fireEvent.dblClick(screen.getByRole("heading", { level: 1 }));
    expect(screen.queryByRole("textbox", { name: "Tag name" })).toBeNull();
    const personal = async () => (await provider.getTags()).find((t) => t.name === "personal")!;
    for (const [choice, stored] of [["#fa5252", "#fa5252"], ["Remove color", null]] as const) {
      fireEvent.click(screen.getByTestId("tag-color-button"));
      const popover = screen.getByTestId("tag-color-popover");
      fireEvent.click(choice.startsWith("#") ? within(popover).getByTitle(choice) : within(popover).getByText(choice));
      await waitFor(() => expect(screen.queryByTestId("tag-color-popover")).toBeNull());
      expect((await personal()).color).toBe(stored);
    }
    expect(changes).toHaveBeenCalledTimes(2);
    expect(row("personal").querySelector("[data-testid=tag-dot]")).toBeNull();
    stop();
  });

  it("a failed colour change keeps the popover open and writes the console line", async () => {
    const { provider, changes, stop } = await renderTags("/tags/personal", async () => {});
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(provider, "updateTag").mockRejectedValue(new Error("read-only"));
    fireEvent.click(await screen.findByTestId("tag-color-button"));
    fireEvent.click(within(screen.getByTestId("tag-color-popover")).getByTitle("#40c057"));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Failed to update tag color:", expect.any(Error)));
    expect(screen.queryByTestId("tag-color-popover")).not.toBeNull();
    expect(changes).not.toHaveBeenCalled();
    stop();
  });
});

describe("TagView: tasks and new records", () => {
  it("completing a task in place records one task_complete and moves it below the open ones", async () => {
    const { provider, stop } = await renderTags("/tags/work", async (p) => {
      const work = await p.createTag("work");
      await p.createTask({ title: "first", tagIds: [work.id] });
      await p.createTask({ title: "second", tagIds: [work.id] });
    });
    const taskTitles = () => screen.queryAllByTestId("tag-task-title").map((e) => e.textContent);
    await waitFor(() => expect(taskTitles()).toEqual(["first", "second"]));
    screen.getByText("2 open");
    fireEvent.click(within(screen.getAllByTestId("tag-task")[0]).getByRole("button", { name: /^Mark .+ as done$/ }));
    await waitFor(() => expect(taskTitles()).toEqual(["second", "first"]));
    screen.getByText("1 open");
    fireEvent.click(within(screen.getAllByTestId("tag-task")[1]).getByRole("button", { name: "Mark first as not done" }));
    await waitFor(() => expect(taskTitles()).toEqual(["first", "second"]));
    await waitFor(async () => expect((await provider.getActivityEvents()).filter((e) => e.type === "task_complete")).toHaveLength(1));
    stop();
  });

  it("New note with the path makes the level's tag first and opens a note carrying it", async () => {
    const { provider, history, changes, stop } = await renderTags("/tags/projects", (p) => p.createTag("projects/alpha"));
    fireEvent.click(await screen.findByRole("button", { name: "New note with #projects" }));
    await screen.findByText("Note page");
    const tag = (await provider.getTags()).find((t) => t.name === "projects")!;
    const id = history.get().split("/")[2];
    expect((await provider.getNote(id))?.tagIds).toEqual([tag.id]);
    expect(changes).toHaveBeenCalledTimes(1);
    stop();
  });

  it("New task with the path adds a task carrying the tag to the Tasks section", async () => {
    const { provider, changes, stop } = await renderTags("/tags/work", (p) => p.createTag("work"));
    fireEvent.click(await screen.findByRole("button", { name: "New task with #work" }));
    const field = screen.getByPlaceholderText("New task with #work");
    fireEvent.input(field, { target: { value: "Call Ana" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await screen.findByText("Call Ana");
    const [task] = await provider.getTasks();
    expect(task.tagIds).toEqual([(await provider.getTags()).find((t) => t.name === "work")!.id]);
    expect(changes).not.toHaveBeenCalled();
    await waitFor(() => expect(counts()).toBe("0 notes · 1 task · 0 events"));
    stop();
  });
});

describe("TagView: a tag on many items", () => {
  it("draws only the rows in view of its notes and tasks, and completes a task scrolled to", async () => {
    const MANY = 1500;
    const title = (i: number) => `item ${String(i).padStart(4, "0")}`;
    const { provider, stop } = await renderTags("/tags/big", async (p) => {
      const big = await p.createTag("big");
      await p.createNotes(Array.from({ length: MANY }, (_, i) => ({ title: title(i), tagIds: [big.id] })));
      for (let i = 0; i < MANY; i++) await p.createTask({ title: title(i), tagIds: [big.id] });
    });
    await waitFor(() => expect(counts()).toBe(`${MANY} notes · ${MANY} tasks · 0 events`));
    const taskTitles = () => screen.queryAllByTestId("tag-task-title").map((e) => e.textContent);
    expect(noteTitles().length).toBeLessThan(100);
    expect(taskTitles().length).toBeLessThan(100);

    // The tasks' list 300 rows down in a 600 px view.
    const scroller = screen.getByTestId("tag-items");
    const tasks = screen.getByTestId("tag-tasks");
    Object.defineProperty(scroller, "clientHeight", { value: 600, configurable: true });
    scroller.getBoundingClientRect = () => new DOMRect(0, 0, 800, 600);
    tasks.getBoundingClientRect = () => new DOMRect(0, -300 * 32, 800, MANY * 32);
    fireEvent.scroll(scroller);
    expect(taskTitles().length).toBeLessThan(100);
    expect(taskTitles()).toContain(title(310));
    const target = screen.getAllByTestId("tag-task").find((r) => r.textContent?.includes(title(310)))!;
    fireEvent.click(within(target).getByRole("button", { name: /^Mark .+ as done$/ }));
    await waitFor(async () => expect((await provider.getTasks({ completed: true })).map((t) => t.title)).toEqual([title(310)]));
    stop();
  });
});
