import { MemoryRouter, Route } from "@solidjs/router";
import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import type { DataProvider } from "../../core/provider";
import { renderOverStartingStore } from "../../test-kit/memory-store-render";
import { TimerProvider } from "../../timer/TimerProvider";
import { memoryStorage } from "../../timer/timer-test-kit";
import { getPersonalTag } from "../../core/system-tags";
import { STORAGE_KEY_SETTINGS } from "../../core/settings";
import { AFTER_SAVE_DELAY_MS, renderToday, sleep, typeInto, type RenderedToday } from "./journal-test-kit";
import { setUserName } from "../../app/onboarding/onboarding-answers";
import Today from "./Today";
import { selectDay } from "./today-date";

// Well inside the 500 ms quiet time: a write seen by then was not the timer's.
const BEFORE_TIMER_MS = 150;

const useSettings = (patch: Record<string, unknown>) => localStorage.setItem(STORAGE_KEY_SETTINGS, JSON.stringify(patch));
const journalNotes = async (p: DataProvider) => (await p.getNotes()).filter((n) => n.dailyDate !== null);
const rowTitles = (container: HTMLElement, kind: "due" | "unassigned") =>
  [...container.querySelectorAll(`[data-testid="${kind}-task"] [data-testid="task-title"]`)].map((e) => e.textContent);
const row = (container: HTMLElement, title: string) =>
  [...container.querySelectorAll<HTMLElement>("[data-task-id]")].find((r) => r.querySelector('[data-testid="task-title"]')?.textContent === title)!;

function dayOffset(days: number, hours = 12): Date {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, hours);
}

let mounted: RenderedToday | undefined;
beforeEach(() => localStorage.clear());
afterEach(() => {
  mounted?.unmount();
  mounted = undefined;
  vi.unstubAllGlobals();
});

describe("Today's journal", () => {
  it("creates today's entry once from the daily template of the settings, and opening it is no edit", async () => {
    useSettings({ dailyTemplateName: "Gratitude Journal" });
    mounted = await renderToday("/today");
    const { provider, history, editor } = mounted;
    await waitFor(() => expect(editor().state.doc.toString()).toMatch(/^## Today I'm grateful for/));

    const [note] = await journalNotes(provider);
    const personal = getPersonalTag(await provider.getTags());
    expect(note).toMatchObject({ title: selectDay(undefined).longForm, dailyDate: selectDay(undefined).key, tagIds: [personal!.id] });
    expect(note.content).toBe(editor().state.doc.toString());

    // Leaving and coming back finds the entry.
    history.set({ value: "/elsewhere" });
    await screen.findByTestId("elsewhere");
    history.set({ value: "/" });
    await waitFor(() => expect(mounted!.editor().state.doc.toString()).toBe(note.content));
    await sleep(AFTER_SAVE_DELAY_MS);
    const after = await journalNotes(provider);
    expect(after.map((n) => [n.id, n.updatedAt.getTime()])).toEqual([[note.id, note.updatedAt.getTime()]]);
    expect(await provider.getActivityEvents({ type: "journal_write" })).toEqual([]);
  });

  // The only test of this file that may record the day's journal write: the logger records it once per page load.
  it("saves 500 ms after the last change and records the journal write", async () => {
    mounted = await renderToday("/today");
    const { provider, editor } = mounted;
    await waitFor(() => expect(editor().state.doc.length).toBeGreaterThan(0));
    const [note] = await journalNotes(provider);
    // The save's delay on a clock of the test's own, so a busy machine cannot stretch it.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    onTestFinished(() => void vi.useRealTimers());
    typeInto(editor(), "\nfirst");
    await vi.advanceTimersByTimeAsync(300);
    typeInto(editor(), " second");
    await vi.advanceTimersByTimeAsync(300);
    expect((await provider.getNote(note.id))!.content).toBe(note.content);
    await vi.advanceTimersByTimeAsync(250);
    vi.useRealTimers();
    await waitFor(async () => expect((await provider.getNote(note.id))!.content).toBe(`${note.content}\nfirst second`));
    const saved = (await provider.getNote(note.id))!;
    const writes = await provider.getActivityEvents({ type: "journal_write" });
    expect(writes.map((w) => w.metadata)).toEqual([{ noteId: note.id, wordCount: saved.wordCount }]);
    expect(screen.getByTestId("word-count").textContent).toBe(`${saved.wordCount} words`);
  });

  it.each<[string, (r: RenderedToday) => Promise<void> | void]>([
    ["the day changes", (r) => r.history.set({ value: "/today?date=2020-01-01" })],
    ["the view is left", (r) => r.history.set({ value: "/elsewhere" })],
    ["the page is hidden", () => void window.dispatchEvent(new Event("pagehide"))],
    ["the desktop window closes", () => (globalThis as { __qmBeforeClose?: () => Promise<void> }).__qmBeforeClose!()],
  ])("writes a pending save at once when %s", async (_when, leave) => {
    mounted = await renderToday("/today");
    const { provider, editor } = mounted;
    await waitFor(() => expect(editor().state.doc.length).toBeGreaterThan(0));
    const [note] = await journalNotes(provider);
    typeInto(editor(), "\nkept");
    await leave(mounted);
    await sleep(BEFORE_TIMER_MS);
    expect((await provider.getNote(note.id))!.content).toBe(`${note.content}\nkept`);
  });

  it("shows another day empty until asked, then creates its entry dated by that day", async () => {
    mounted = await renderToday("/today?date=2024-02-29", async (p) => {
      await p.createNoteTemplate({ name: "Dated", description: "", content: "# {{date}}", category: "custom", tagNames: [], builtIn: false, sortOrder: 99 });
    });
    useSettings({ dailyTemplateName: "Dated" });
    window.dispatchEvent(new CustomEvent("qm:settings-changed", { detail: { dailyTemplateName: "Dated", fontSize: 21 } }));
    const { provider, container, editor } = mounted;
    await screen.findByText("No journal entry for this date.");
    expect(screen.queryByTestId("greeting")).toBeNull();
    expect((container.querySelector('[data-testid="editor-container"]') as HTMLElement).style.getPropertyValue("--editor-font-size")).toBe("21px");
    await sleep(BEFORE_TIMER_MS);
    expect(await journalNotes(provider)).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Create journal entry" }));
    const day = new Date(2024, 1, 29);
    const heading = `# ${day.toLocaleDateString(navigator.language, { weekday: "long", year: "numeric", month: "long", day: "numeric" })}`;
    await waitFor(() => expect(editor().state.doc.toString()).toBe(heading));
    const notes = await journalNotes(provider);
    expect(notes.map((n) => [n.dailyDate, n.title, n.content])).toEqual([["2024-02-29", selectDay("2024-02-29").longForm, heading]]);
    expect(screen.queryByText("No journal entry for this date.")).toBeNull();
  });

  it("reads the day from ?date=, rolling over, and goes back to today", async () => {
    localStorage.setItem("qm_user_name", "  Ana  ");
    mounted = await renderToday("/today?date=2024-02-30");
    expect(screen.getByTestId("today-date").textContent).toBe(selectDay("2024-03-01").longForm);
    fireEvent.click(screen.getByRole("button", { name: "Back to Today" }));
    await waitFor(() => expect(mounted!.history.get()).toBe("/today"));
    await waitFor(() => expect(screen.getByTestId("today-date").textContent).toBe(selectDay(undefined).longForm));
    expect(screen.getByTestId("greeting").textContent).toMatch(/^Good (morning|afternoon|evening), Ana!$/);
  });

  it("greets by a name stored while it is open, and without one once it is removed", async () => {
    mounted = await renderToday("/today");
    const greetingText = () => screen.getByTestId("greeting").textContent;
    expect(greetingText()).toMatch(/^Good (morning|afternoon|evening)!$/);
    setUserName("  Ana ");
    expect(greetingText()).toMatch(/^Good (morning|afternoon|evening), Ana!$/);
    setUserName("   ");
    expect(greetingText()).toMatch(/^Good (morning|afternoon|evening)!$/);
  });
});

describe("Today's tasks", () => {
  async function seedTasks(p: DataProvider) {
    const parent = await p.createTask({ title: "due yesterday", dueDate: dayOffset(-1) });
    await p.createTask({ title: "due today", dueDate: dayOffset(0, 23), priority: 4 });
    await p.createTask({ title: "due tomorrow", dueDate: dayOffset(1) });
    await p.createTask({ title: "undated", priority: 3 });
    const done = await p.createTask({ title: "done yesterday", dueDate: dayOffset(-1) });
    await p.updateTask(done.id, { completed: true });
    await p.createTask({ title: "subtask today", dueDate: dayOffset(0, 9), parentId: parent.id });
  }

  it.each([
    ["today", "/today", ["due yesterday", "due today", "subtask today"]],
    ["the day after tomorrow", `/today?date=${selectDay(undefined, dayOffset(2)).key}`, ["due yesterday", "due today", "due tomorrow", "subtask today"]],
  ])("lists on %s the open tasks due by the day's end, overdue measured against the real today", async (_day, path, due) => {
    mounted = await renderToday(path, seedTasks);
    const { container } = mounted;
    await waitFor(() => expect(rowTitles(container, "due")).toEqual(due));
    expect(screen.getByTestId("due-count").textContent).toBe(`${due.length} remaining`);
    const overdue = due.filter((t) => row(container, t).textContent.includes("Overdue"));
    expect(overdue).toEqual(["due yesterday"]);
    expect(row(container, "due today").querySelector('[data-testid="priority-flag"]')).not.toBeNull();
    expect(row(container, "due yesterday").querySelector('[data-testid="priority-flag"]')).toBeNull();

    expect(rowTitles(container, "unassigned")).toEqual([]);
    expect(screen.getByTestId("unassigned-count").textContent).toBe("1");
    fireEvent.click(screen.getByRole("button", { name: /Unassigned/ }));
    expect(rowTitles(container, "unassigned")).toEqual(["undated"]);
  });

  it("reads the tasks only once the journal entry is shown", async () => {
    const reads: string[] = [];
    mounted = await renderToday("/today", async (p) => {
      await seedTasks(p);
      const getFirstTasks = p.getFirstTasks.bind(p);
      const countOpenTasks = p.countOpenTasks.bind(p);
      const getDailyNote = p.getDailyNote.bind(p);
      p.getFirstTasks = (query, options) => (reads.push("tasks"), getFirstTasks(query, options));
      p.countOpenTasks = (group, options) => (reads.push("tasks"), countOpenTasks(group, options));
      p.getDailyNote = (key) => (reads.push("journal"), getDailyNote(key));
    });
    await waitFor(() => expect(rowTitles(mounted!.container, "due")).toEqual(["due yesterday", "due today", "subtask today"]));
    expect(reads[0]).toBe("journal");
    expect(reads.filter((r) => r === "tasks").length).toBeGreaterThan(0);
  });

  it("shows both lists without reading every task: a store whose whole read never ends still lists them", async () => {
    mounted = await renderToday("/today", async (p) => {
      await seedTasks(p);
      const read = p.getTasks.bind(p);
      // A store so large that a read of every (open) task would not end before the user moves on.
      p.getTasks = (filter, options) => (filter?.dueBy ? read(filter, options) : new Promise(() => {}));
    });
    const { container } = mounted;
    await waitFor(() => expect(rowTitles(container, "due")).toEqual(["due yesterday", "due today", "subtask today"]));
    fireEvent.click(screen.getByText("Unassigned"));
    await waitFor(() => expect(rowTitles(container, "unassigned")).toEqual(["undated"]));
  });

  it("shows the first rows and the counts of long lists before their other rows are read, and gives that read up on leaving", async () => {
    const whole: AbortSignal[] = [];
    mounted = await renderToday("/today", async (p) => {
      for (let i = 0; i < 45; i++) await p.createTask({ title: `due ${String(i).padStart(2, "0")}`, dueDate: dayOffset(-1) });
      for (let i = 0; i < 40; i++) await p.createTask({ title: `undated ${String(i).padStart(2, "0")}` });
      // Reads of every row that never end: only the first screens and the counts can show.
      const never = (options?: { signal?: AbortSignal }) => (options?.signal && whole.push(options.signal), new Promise<never>(() => {}));
      p.getTasks = (_filter, options) => never(options);
      p.getOpenTasksWithoutDueDate = (options) => never(options);
    });
    const { container } = mounted;
    await waitFor(() => expect(screen.getByTestId("due-count").textContent).toBe("45 remaining"));
    expect(screen.getByTestId("unassigned-count").textContent).toBe("40");
    // The start of the first screen: as many rows as fill the window are drawn.
    const due = rowTitles(container, "due");
    expect(due.length).toBeGreaterThan(10);
    expect(due).toEqual(Array.from({ length: due.length }, (_, i) => `due ${String(i).padStart(2, "0")}`));
    await waitFor(() => expect(whole).toHaveLength(2));
    // Completing a first-screen row moves the store's count.
    fireEvent.click(row(container, "due 03").querySelector("button") as HTMLElement);
    await waitFor(() => expect(screen.getByTestId("due-count").textContent).toBe("44 remaining"));
    expect(whole.map((s) => s.aborted)).toEqual([false, false]);
    mounted.unmount();
    mounted = undefined;
    expect(whole.map((s) => s.aborted)).toEqual([true, true]);
  });

  it("keeps the rows drawn, and the focus in them, when every row of a long list arrives", async () => {
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    let arrived = false;
    mounted = await renderToday("/today", async (p) => {
      for (let i = 0; i < 45; i++) await p.createTask({ title: `due ${String(i).padStart(2, "0")}`, dueDate: dayOffset(-1) });
      const read = p.getTasks.bind(p);
      p.getTasks = async (filter, options) => {
        const tasks = await read(filter, options);
        await released;
        arrived = true;
        return tasks;
      };
    });
    const { container } = mounted;
    await waitFor(() => expect(screen.getByTestId("due-count").textContent).toBe("45 remaining"));
    const done = row(container, "due 02").querySelector("button") as HTMLButtonElement;
    done.focus();
    release();
    await waitFor(() => expect(arrived).toBe(true));
    await sleep(0);
    expect(done.isConnected).toBe(true);
    expect(document.activeElement).toBe(done);
  });

  it("gives up the reads of the first rows and counts on leaving, and reports no failure for them", async () => {
    const firsts: AbortSignal[] = [];
    const warnings = vi.spyOn(console, "warn");
    mounted = await renderToday("/today", async (p) => {
      await seedTasks(p);
      // First reads that end only when given up, as a walk the database is still on.
      const pending = (options?: { signal?: AbortSignal }) =>
        new Promise<never>((_resolve, reject) => {
          const signal = options?.signal;
          if (!signal) return;
          firsts.push(signal);
          signal.addEventListener("abort", () => reject(new DOMException("Given up", "AbortError")));
        });
      p.getFirstTasks = (_query, options) => pending(options);
      p.countOpenTasks = (_group, options) => pending(options);
    });
    await waitFor(() => expect(firsts).toHaveLength(4));
    expect(firsts.some((s) => s.aborted)).toBe(false);
    mounted.unmount();
    mounted = undefined;
    expect(firsts.every((s) => s.aborted)).toBe(true);
    await sleep(0);
    expect(warnings.mock.calls.filter((call) => String(call[0]).includes("Loading today's tasks"))).toEqual([]);
  });

  it("starts the focus timer for a row", async () => {
    mounted = await renderToday("/today", seedTasks);
    const { container, timer } = mounted;
    await waitFor(() => expect(rowTitles(container, "due").length).toBe(3));
    const button = row(container, "due today").querySelector('button[title="Start timer"]') as HTMLElement;
    fireEvent.click(button);
    expect(timer.state().taskId).toBe(row(container, "due today").dataset.taskId);
    expect(button.getAttribute("title")).toBe("Timer running");
  });

  it("completes a row once, and removes it 600 ms later even when clicked again", async () => {
    mounted = await renderToday("/today", seedTasks);
    const { container, provider } = mounted;
    await waitFor(() => expect(rowTitles(container, "due").length).toBe(3));
    const check = () => row(container, "due today").querySelector("button") as HTMLElement;
    fireEvent.click(check());
    await waitFor(() => expect(check().getAttribute("aria-pressed")).toBe("true"));
    fireEvent.click(check());
    await waitFor(() => expect(check().getAttribute("aria-pressed")).toBe("false"));
    await waitFor(() => expect(rowTitles(container, "due")).toEqual(["due yesterday", "subtask today"]));
    expect(await provider.getActivityEvents({ type: "task_complete" })).toHaveLength(1);

    fireEvent.click(screen.getByRole("button", { name: /Unassigned/ }));
    fireEvent.click(row(container, "undated").querySelector("button") as HTMLElement);
    await waitFor(() => expect(rowTitles(container, "unassigned")).toEqual([]));
    expect(await provider.getActivityEvents({ type: "task_complete" })).toHaveLength(2);
  });

  it.each([
    ["due", "Add task", "Call Anna #work #Work #errands", "Call Anna", ["work", "errands"], true],
    ["unassigned", "Add unassigned task", "#idea", "#idea", ["idea"], false],
  ])("adds from the %s section's quick add", async (section, addLabel, text, title, tagNames, dated) => {
    mounted = await renderToday("/today?date=2024-03-05", async (p) => void (await p.createTag("Work", "#123456")));
    const { container, provider } = mounted;
    if (section === "unassigned") fireEvent.click(screen.getByRole("button", { name: /Unassigned/ }));
    fireEvent.click(screen.getByRole("button", { name: addLabel }));
    const field = await screen.findByPlaceholderText<HTMLInputElement>("Task title... #tag");
    fireEvent.input(field, { target: { value: text } });
    const tagsChanged = vi.fn();
    window.addEventListener("qm:tags-changed", tagsChanged);
    onTestFinished(() => window.removeEventListener("qm:tags-changed", tagsChanged));
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(rowTitles(container, section as "due" | "unassigned")).toEqual([title]));
    // The sidebar learns of the tags the words created.
    expect(tagsChanged).toHaveBeenCalled();
    expect(screen.queryByPlaceholderText("Task title... #tag")).toBeNull();

    const [task] = await provider.getTasks();
    const tags = await provider.getTags();
    expect(task.tagIds.map((id) => tags.find((t) => t.id === id)!.name.toLowerCase())).toEqual(tagNames);
    expect(tags.filter((t) => t.name.toLowerCase() === "work")).toHaveLength(1);
    // The due section's day is a date-only due day, at its local midnight.
    expect([task.title, task.priority, task.dueDay ?? null, task.dueDate?.getTime() ?? null]).toEqual([title, 2, dated ? "2024-03-05" : null, dated ? new Date(2024, 2, 5).getTime() : null]);
  });

  it("stores a task entered while the store is still starting once it has started", async () => {
    const { start, provider } = renderOverStartingStore({
      path: "/today",
      inside: (props) => <TimerProvider options={{ storage: memoryStorage(), chime: () => {}, notify: () => {} }}>{props.children}</TimerProvider>,
      router: (history) => (
        <MemoryRouter history={history}>
          <Route path="/today" component={Today} />
        </MemoryRouter>
      ),
    });
    fireEvent.click(await screen.findByRole("button", { name: "Add task for today" }));
    const field = await screen.findByPlaceholderText<HTMLInputElement>("Task title... #tag");
    fireEvent.input(field, { target: { value: "Call Anna" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await sleep(50);
    start();
    await waitFor(async () => expect((await provider().getTasks()).map((t) => t.title)).toEqual(["Call Anna"]));
  });

  it("closes and empties the quick-add field on Escape, and adds nothing for blank text", async () => {
    mounted = await renderToday("/today");
    const { provider } = mounted;
    fireEvent.click(screen.getByRole("button", { name: "Add task for today" }));
    let field = await screen.findByPlaceholderText<HTMLInputElement>("Task title... #tag");
    fireEvent.input(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await sleep(50);
    expect(screen.queryByPlaceholderText("Task title... #tag")).not.toBeNull();
    fireEvent.input(field, { target: { value: "draft" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByPlaceholderText("Task title... #tag")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Add task for today" }));
    field = await screen.findByPlaceholderText<HTMLInputElement>("Task title... #tag");
    expect(field.value).toBe("");
    expect(await provider.getTasks()).toEqual([]);
  });
});

describe("Today's tasks in a large store", () => {
  const MANY = 2000;
  const title = (i: number) => `task ${String(i).padStart(4, "0")}`;
  const seedMany = async (p: DataProvider) => {
    for (let i = 0; i < MANY; i++) await p.createTask({ title: title(i), ...(i % 2 === 0 ? { dueDate: dayOffset(-1) } : {}) });
  };
  /** Lays the page out as a browser would: a 600 px view scrolled so that its top is `y` px below the list's. */
  const scrollTo = (page: HTMLElement, list: HTMLElement, y: number) => {
    Object.defineProperty(page, "clientHeight", { value: 600, configurable: true });
    page.getBoundingClientRect = () => new DOMRect(0, 0, 800, 600);
    list.getBoundingClientRect = () => new DOMRect(0, -y, 800, MANY * 36);
    fireEvent.scroll(page);
  };

  it("draws only the rows in view of each list, and completes one scrolled to", async () => {
    mounted = await renderToday("/today", seedMany);
    const { container, provider } = mounted;
    await waitFor(() => expect(screen.getByTestId("due-count").textContent).toBe(`${MANY / 2} remaining`));
    expect(screen.getByTestId("unassigned-count").textContent).toBe(String(MANY / 2));
    expect(rowTitles(container, "due").length).toBeLessThan(100);

    // Row 700 of the due list (task 1400) in the middle of the view.
    // Drawn once every row is read, after the first screen.
    await waitFor(() => {
      scrollTo(screen.getByTestId("today"), screen.getByTestId("due-list"), 700 * 36 - 300);
      expect(rowTitles(container, "due")).toContain(title(1400));
    });
    const drawn = rowTitles(container, "due");
    expect(drawn.length).toBeLessThan(100);
    expect(drawn).toContain(title(1400));
    expect(drawn).not.toContain(title(0));
    fireEvent.click(row(container, title(1400)).querySelector("button") as HTMLElement);
    await waitFor(() => expect(screen.getByTestId("due-count").textContent).toBe(`${MANY / 2 - 1} remaining`));
    expect((await provider.getTasks({ completed: true })).map((t) => t.title)).toEqual([title(1400)]);
    await waitFor(() => expect(rowTitles(container, "due")).not.toContain(title(1400)));

    fireEvent.click(screen.getByRole("button", { name: /Unassigned/ }));
    expect(rowTitles(container, "unassigned").length).toBeLessThan(100);
  });
});

describe("TodayStats", () => {
  it("reads the whole activity log for the streak only once the page is idle, and gives it up on leaving", async () => {
    const asked: (AbortSignal | undefined)[] = [];
    mounted = await renderToday("/today", async (p) => {
      vi.spyOn(p, "getStats").mockImplementation((_zone, options) => (asked.push(options?.signal), new Promise(() => {})));
    });
    await waitFor(() => expect(asked).toHaveLength(1));
    expect(asked[0]?.aborted).toBe(false);
    mounted.unmount();
    mounted = undefined;
    expect(asked[0]?.aborted).toBe(true);
  });

  it("shows the streak, today's completed tasks and focused minutes, adding periods completed while shown", async () => {
    // Now is today in any zone; midnight UTC is yesterday here for an hour each day.
    mounted = await renderToday("/today", async (p) => {
      const base = { points: 1, timestamp: new Date().toISOString() };
      await p.putActivity({ ...base, id: "t1", type: "task_complete" });
      await p.putActivity({ ...base, id: "t2", type: "task_complete" });
      await p.putActivity({ ...base, id: "t0", type: "task_complete", timestamp: "2001-01-01T10:00:00.000Z" });
      await p.putActivity({ ...base, id: "f1", type: "focus_complete", metadata: { durationSeconds: 1500 } });
    });
    await screen.findByTestId("today-stats");
    expect(screen.getByTestId("stat-streak").title).toBe("1 day streak");
    expect(screen.getByTestId("stat-tasks").title).toBe("2 tasks completed today");
    expect(screen.getByTestId("stat-focus").textContent).toBe("25m");
    window.dispatchEvent(new CustomEvent("qm:focus-complete", { detail: { durationSeconds: 600, taskId: null } }));
    expect(screen.getByTestId("stat-focus").title).toBe("35 minutes focused today");
  });
});
