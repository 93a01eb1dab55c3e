import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { toDateKey } from "../../core/ids";
import { dayBounds } from "./task-tabs";
import { renderTasks } from "./tasks-test-kit";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const field = () => screen.getByPlaceholderText<HTMLInputElement>("Add a task...");
const tab = (id: string) => document.querySelector(`[data-tab="${id}"]`) as HTMLElement;
const count = (id: string) => within(tab(id)).queryByTestId("tab-count")?.textContent ?? null;
const rowTitles = () => screen.queryAllByTestId("task-title").map((t) => t.textContent);
const row = (title: string) => screen.getByText(title).closest('[data-testid="task-row"]') as HTMLElement;
const priorityButton = () => screen.getByTitle(/^Priority: /);
const completions = async (p: DataProvider) => (await p.getActivityEvents({ type: "task_complete" })).length;

function typeTask(text: string) {
  fireEvent.focus(field());
  fireEvent.input(field(), { target: { value: text } });
}

describe("Tasks", () => {
  it("gives up the read of every task when the view is left before it ends", async () => {
    const asked: AbortSignal[] = [];
    const { unmount } = await renderTasks(async (p) => {
      await p.createTask({ title: "one" });
      // A read of every task so long that it has not ended when the user moves on.
      vi.spyOn(p, "getTasks").mockImplementation((_filter, options) => (options?.signal && asked.push(options.signal), new Promise(() => {})));
    });
    await waitFor(() => expect(asked).toHaveLength(1));
    expect(asked[0].aborted).toBe(false);
    unmount();
    expect(asked[0].aborted).toBe(true);
  });

  it("adds a line with tags, a priority and a due preset, reusing a tag of another case", async () => {
    const { provider } = await renderTasks(async (p) => {
      await p.createTag("Errands", "#123456");
    });
    const heard = vi.fn();
    window.addEventListener("qm:tags-changed", heard);
    typeTask("Buy milk #errands #Home-Office #ERRANDS");
    fireEvent.click(priorityButton());
    fireEvent.click(priorityButton());
    expect(priorityButton().textContent).toBe("High");
    fireEvent.click(screen.getByRole("button", { name: "+1 week" }));
    expect(screen.getByRole("button", { name: "+1 week" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.keyDown(field(), { key: "Enter" });

    await waitFor(() => expect(field().value).toBe(""));
    const [task] = await provider.getTasks();
    const tags = await provider.getTags();
    const errands = tags.find((t) => t.name === "Errands")!;
    const office = tags.find((t) => t.name === "Home-Office")!;
    expect(tags.filter((t) => t.name.toLowerCase() === "errands")).toHaveLength(1);
    expect(task).toMatchObject({ title: "Buy milk", priority: 3, tagIds: [errands.id, office.id] });
    expect(toDateKey(task.dueDate)).toBe(toDateKey(dayBounds(new Date()).weekAhead));
    expect(task.dueDate!.getHours()).toBe(0);
    // The store's system tag and Errands were loaded: the new tag takes the third palette colour.
    expect(office.color).toBe("#fab005");
    expect(heard).toHaveBeenCalledTimes(1);
    window.removeEventListener("qm:tags-changed", heard);

    expect(priorityButton().textContent).toBe("Priority");
    expect(screen.queryAllByRole("button", { pressed: true })).toHaveLength(0);
    expect(count("upcoming")).toBe("1");
    expect(count("inbox")).toBeNull();
    fireEvent.click(tab("upcoming"));
    expect(rowTitles()).toEqual(["Buy milk"]);
    expect(within(row("Buy milk")).getAllByTestId("task-tag").map((c) => c.textContent)).toEqual(["Errands", "Home-Office"]);
  });

  it("adds nothing for tags alone and keeps the text; Add is off while the text is blank", async () => {
    const { provider } = await renderTasks();
    const add = screen.getByRole<HTMLButtonElement>("button", { name: "Add" });
    typeTask("   ");
    expect(add.disabled).toBe(true);
    typeTask("#errands");
    expect(add.disabled).toBe(false);
    fireEvent.click(add);
    await new Promise((r) => setTimeout(r, 50));
    expect(await provider.getTasks()).toEqual([]);
    expect(field().value).toBe("#errands");
  });

  it("cycles the priority 1 to 4 and back, and clears a chosen date", async () => {
    await renderTasks();
    typeTask("x");
    const labels = [priorityButton().textContent];
    for (let i = 0; i < 4; i++) {
      fireEvent.click(priorityButton());
      labels.push(priorityButton().textContent);
    }
    expect(labels).toEqual(["Priority", "Medium", "High", "Urgent", "Priority"]);
    expect(screen.queryByText("✕ Clear date")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Tomorrow" }));
    fireEvent.click(screen.getByText("✕ Clear date"));
    expect(screen.queryAllByRole("button", { pressed: true })).toHaveLength(0);
  });

  it("hides the options row after the field loses the focus, unless the pointer is over it", async () => {
    await renderTasks();
    fireEvent.focus(field());
    const options = screen.getByTestId("quick-add-options");
    fireEvent.mouseEnter(options);
    fireEvent.blur(field());
    await new Promise((r) => setTimeout(r, 200));
    expect(screen.queryByTestId("quick-add-options")).not.toBeNull();
    fireEvent.mouseLeave(options);
    fireEvent.focus(field());
    fireEvent.blur(field());
    await waitFor(() => expect(screen.queryByTestId("quick-add-options")).toBeNull());
  });

  it("keeps the options row while Tab walks its buttons, and hides it once the focus leaves both", async () => {
    await renderTasks();
    field().focus();
    const priority = within(screen.getByTestId("quick-add-options")).getByTitle(/^Priority/);
    priority.focus();
    await new Promise((r) => setTimeout(r, 200));
    expect(screen.queryByTestId("quick-add-options")).not.toBeNull();
    expect(document.activeElement).toBe(priority);
    screen.getByRole("button", { name: "Tomorrow" }).focus();
    await new Promise((r) => setTimeout(r, 200));
    expect(screen.queryByTestId("quick-add-options")).not.toBeNull();
    screen.getByRole("tab", { name: /Completed/ }).focus();
    await waitFor(() => expect(screen.queryByTestId("quick-add-options")).toBeNull());
  });

  it("completes once with one task_complete, unchecks without logging, and moves the task by its due date", async () => {
    const { provider } = await renderTasks(async (p) => {
      await p.createTask({ title: "Water plants", dueDate: new Date() });
    });
    await waitFor(() => expect(count("today")).toBe("1"));
    fireEvent.click(tab("today"));
    fireEvent.click(within(row("Water plants")).getByRole("checkbox"));
    await waitFor(() => expect(count("completed")).toBe("1"));
    expect(count("today")).toBeNull();
    expect(screen.getByTestId("tasks-empty").textContent).toContain("Nothing due today");
    await waitFor(async () => expect(await completions(provider)).toBe(1));

    fireEvent.click(tab("completed"));
    expect(screen.queryByPlaceholderText("Add a task...")).toBeNull();
    const box = within(row("Water plants")).getByRole("checkbox");
    expect(box.classList.contains("check-pop")).toBe(true);
    expect(within(row("Water plants")).queryByTestId("due-label")).toBeNull();
    fireEvent.click(box);
    await waitFor(() => expect(count("today")).toBe("1"));
    await new Promise((r) => setTimeout(r, 50));
    expect(await completions(provider)).toBe(1);
  });

  it("edits in the inline editor: description on blur, priority, due date, tags; one editor at a time", async () => {
    const { provider } = await renderTasks(async (p) => {
      await p.createTag("home", null);
      await p.createTask({ title: "First" });
      await p.createTask({ title: "Second" });
    });
    await waitFor(() => expect(rowTitles()).toEqual(["First", "Second"]));
    fireEvent.click(screen.getByText("First"));
    fireEvent.click(screen.getByText("Second"));
    expect(screen.getAllByTestId("task-editor")).toHaveLength(1);
    expect(row("Second").querySelector('[data-testid="task-editor"]')).not.toBeNull();
    const editor = within(screen.getByTestId("task-editor"));
    const update = vi.spyOn(provider, "updateTask");

    const description = editor.getByPlaceholderText<HTMLTextAreaElement>("Add description...");
    fireEvent.blur(description);
    expect(update).not.toHaveBeenCalled();
    fireEvent.input(description, { target: { value: "two litres" } });
    fireEvent.blur(description);
    fireEvent.click(editor.getByTitle("Urgent"));
    fireEvent.click(await editor.findByRole("button", { name: "home" }));
    await waitFor(() => expect(update).toHaveBeenCalledTimes(3));

    // A half-typed date in the box saves nothing; a complete one saves that day.
    const box = row("Second").querySelector('input[type="date"]') as HTMLInputElement;
    Object.defineProperty(box, "validity", { configurable: true, value: { badInput: true } });
    fireEvent.input(box, { target: { value: "" } });
    Object.defineProperty(box, "validity", { configurable: true, value: { badInput: false } });
    fireEvent.input(box, { target: { value: "2030-05-06" } });
    await waitFor(() => expect(update).toHaveBeenCalledTimes(4));
    expect(update.mock.calls.map((c) => c[1])).toEqual([
      { description: "two litres" },
      { priority: 4 },
      { tagIds: [(await provider.getTags()).find((t) => t.name === "home")!.id] },
      // The date field sets a date-only due day.
      { dueDay: "2030-05-06" },
    ]);
    // The task left the Inbox with its due date, its editor with it; both are under Upcoming.
    await waitFor(() => expect(rowTitles()).toEqual(["First"]));
    expect(screen.queryByTestId("task-editor")).toBeNull();
    fireEvent.click(tab("upcoming"));
    const second = within(row("Second"));
    expect(second.getByText("···")).toBeTruthy();
    expect(second.getByTestId("task-flag").title).toBe("Urgent");
    expect(second.getByTestId("due-label").textContent).toBe(
      new Date(2030, 4, 6).toLocaleDateString(undefined, { month: "short", day: "numeric" }),
    );
    fireEvent.click(second.getByRole("button", { name: "Clear" }));
    await waitFor(() => expect(update).toHaveBeenLastCalledWith(expect.any(String), { dueDate: null }));
  });

  it("closes the editor of a task it deletes", async () => {
    const { provider } = await renderTasks(async (p) => {
      await p.createTask({ title: "Old" });
      await p.createTask({ title: "Keep" });
    });
    await waitFor(() => expect(rowTitles()).toEqual(["Old", "Keep"]));
    fireEvent.click(screen.getByText("Old"));
    fireEvent.click(within(row("Old")).getByTitle("Delete task"));
    await waitFor(() => expect(rowTitles()).toEqual(["Keep"]));
    expect(screen.queryByTestId("task-editor")).toBeNull();
    expect((await provider.getTasks()).map((t) => t.title)).toEqual(["Keep"]);
  });

  it("starts a focus period linked to the task, afresh on each click", async () => {
    const { timer, provider } = await renderTasks(async (p) => {
      await p.createTask({ title: "Write report" });
    });
    const [task] = await provider.getTasks();
    await waitFor(() => expect(rowTitles()).toEqual(["Write report"]));
    fireEvent.click(within(row("Write report")).getByTitle("Start timer"));
    expect(timer.isRunning()).toBe(true);
    expect(timer.state()).toMatchObject({ taskId: task.id, taskTitle: "Write report", remaining: timer.state().duration });
    const button = within(row("Write report")).getByTitle("Timer running");
    expect(button.classList.contains("text-qm-accent")).toBe(true);
    timer.pause();
    fireEvent.click(button);
    expect(timer.isRunning()).toBe(true);
    expect(timer.state()).toMatchObject({ taskId: task.id, mode: "focus", remaining: timer.state().duration });
  });

  it("keeps the chosen tab when shown again and draws each tab's empty state", async () => {
    const { remount } = await renderTasks();
    const empty = (text: string) => waitFor(() => expect(screen.getByTestId("tasks-empty").textContent).toBe(text));
    await empty("Inbox zero — nothing unsorted");
    fireEvent.click(tab("upcoming"));
    await empty("No upcoming tasks");
    remount();
    await waitFor(() => expect(tab("upcoming").getAttribute("aria-selected")).toBe("true"));
    fireEvent.click(tab("completed"));
    await empty("No completed tasks yet");
  });

  it("draws only the rows in view of a long tab; a row scrolled to opens its editor and completes", async () => {
    const MANY = 2000;
    const title = (i: number) => `task ${String(i).padStart(4, "0")}`;
    const { provider } = await renderTasks(async (p) => {
      for (let i = 0; i < MANY; i++) await p.createTask({ title: title(i) });
    });
    await waitFor(() => expect(count("inbox")).toBe(String(MANY)));
    expect(rowTitles().length).toBeLessThan(100);

    // A 600 px view scrolled to row 1500.
    const list = screen.getByTestId("task-list");
    Object.defineProperty(list, "clientHeight", { value: 600, configurable: true });
    Object.defineProperty(list, "scrollTop", { value: 1500 * 45, configurable: true });
    fireEvent.scroll(list);
    expect(rowTitles().length).toBeLessThan(100);
    expect(rowTitles()).toContain(title(1500));
    expect(rowTitles()).not.toContain(title(0));

    fireEvent.click(within(row(title(1500))).getByTestId("task-main"));
    expect(within(row(title(1500))).getByPlaceholderText("Add description...")).toBeTruthy();
    // A save loads every task again; the drawn row and its open editor stay the same elements.
    const drawnRow = row(title(1500));
    fireEvent.click(within(drawnRow).getByTitle("Urgent"));
    await waitFor(() => expect(within(drawnRow).getByTestId("task-flag").title).toBe("Urgent"));
    expect(row(title(1500))).toBe(drawnRow);
    expect(within(drawnRow).getByTestId("task-editor")).toBeTruthy();
    fireEvent.click(within(row(title(1500))).getByRole("checkbox"));
    await waitFor(() => expect(count("inbox")).toBe(String(MANY - 1)));
    expect((await provider.getTasks()).filter((t) => t.completed).map((t) => t.title)).toEqual([title(1500)]);
    expect(await completions(provider)).toBe(1);
  });
});

describe("Tasks before every task is read", () => {
  const DAY = 86_400_000;
  const title = (i: number) => `task ${String(i).padStart(3, "0")}`;
  /** Holds every read of the whole task list until the returned function is called. */
  function holdWholeList(p: DataProvider): () => void {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const whole = p.getTasks.bind(p);
    vi.spyOn(p, "getTasks").mockImplementation(async (filter) => {
      await held;
      return whole(filter);
    });
    return () => release();
  }
  const settle = () => new Promise((r) => setTimeout(r, 30));

  it("shows a tab's first rows with no counts, then every row and the counts without redrawing the first ones", async () => {
    let release!: () => void;
    await renderTasks(async (p) => {
      for (let i = 0; i < 120; i++) await p.createTask({ title: title(i) });
      await p.createTask({ title: "overdue", dueDate: new Date(Date.now() - DAY) });
      release = holdWholeList(p);
    });
    await waitFor(() => expect(rowTitles().length).toBeGreaterThan(0));
    const first = rowTitles();
    // A window's worth of rows (no layout here gives the list no height of its own), in list order.
    expect(first.length).toBeGreaterThan(10);
    expect(first).toEqual(Array.from({ length: first.length }, (_, i) => title(i)));
    for (const id of ["inbox", "today", "upcoming", "completed"]) expect(count(id)).toBeNull();
    expect(screen.queryByTestId("tasks-empty")).toBeNull();
    const topRow = row(title(0));

    release();
    await waitFor(() => expect(count("inbox")).toBe("120"));
    expect(count("today")).toBe("1");
    expect(row(title(0))).toBe(topRow);
    expect(rowTitles().slice(0, first.length)).toEqual(first);
  });

  it("gives each tab opened meanwhile its own first rows in its order, Completed newest completion first", async () => {
    let release!: () => void;
    await renderTasks(async (p) => {
      await p.createTask({ title: "inbox one" });
      await p.createTask({ title: "later", dueDate: new Date(Date.now() + 5 * DAY) });
      await p.createTask({ title: "overdue", dueDate: new Date(Date.now() - DAY) });
      await p.createTask({ title: "soon", dueDate: new Date(Date.now() + 2 * DAY) });
      const done = await p.createTask({ title: "done" });
      const doneLater = await p.createTask({ title: "done later" });
      vi.useFakeTimers({ toFake: ["Date"] });
      vi.setSystemTime(Date.now() - DAY);
      await p.updateTask(done.id, { completed: true });
      vi.useRealTimers();
      await p.updateTask(doneLater.id, { completed: true });
      release = holdWholeList(p);
    });
    await waitFor(() => expect(rowTitles()).toEqual(["inbox one"]));
    fireEvent.click(tab("upcoming"));
    await waitFor(() => expect(rowTitles()).toEqual(["soon", "later"]));
    fireEvent.click(tab("today"));
    await waitFor(() => expect(rowTitles()).toEqual(["overdue"]));
    fireEvent.click(tab("completed"));
    await waitFor(() => expect(rowTitles()).toEqual(["done later", "done"]));

    release();
    await settle();
    expect(rowTitles()).toEqual(["done later", "done"]);
    await waitFor(() => expect(count("completed")).toBe("2"));
    expect(count("upcoming")).toBe("2");
  });

  it("says a tab is empty at once when its first read saw all of it", async () => {
    await renderTasks(async (p) => {
      await p.createTask({ title: "soon", dueDate: new Date(Date.now() + 2 * DAY) });
      holdWholeList(p);
    });
    await waitFor(() => expect(screen.getByTestId("tasks-empty").textContent).toBe("Inbox zero — nothing unsorted"));
    expect(count("upcoming")).toBeNull();
  });

  it("completes, edits and adds meanwhile; an editor open with unsaved text stays so when every row arrives", async () => {
    let release!: () => void;
    const { provider } = await renderTasks(async (p) => {
      for (let i = 0; i < 60; i++) await p.createTask({ title: title(i) });
      release = holdWholeList(p);
    });
    await waitFor(() => expect(rowTitles()).toContain(title(1)));
    fireEvent.click(within(row(title(1))).getByTestId("task-main"));
    const description = within(row(title(1))).getByPlaceholderText<HTMLTextAreaElement>("Add description...");
    fireEvent.input(description, { target: { value: "half typed" } });
    fireEvent.click(within(row(title(0))).getByRole("checkbox"));
    typeTask("added meanwhile");
    fireEvent.keyDown(field(), { key: "Enter" });
    await settle();

    release();
    await waitFor(() => expect(count("completed")).toBe("1"));
    await waitFor(() => expect(field().value).toBe(""));
    expect(rowTitles()).not.toContain(title(0));
    expect(rowTitles()[0]).toBe(title(1));
    expect(count("inbox")).toBe("60");
    const editor = within(row(title(1))).getByPlaceholderText<HTMLTextAreaElement>("Add description...");
    expect(editor).toBe(description);
    expect(editor.value).toBe("half typed");
    fireEvent.blur(editor);
    await waitFor(async () => expect((await provider.getTasks()).find((t) => t.title === title(1))!.description).toBe("half typed"));
    expect(await completions(provider)).toBe(1);
  });
});
