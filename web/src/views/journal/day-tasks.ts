// Today's two task lists: open tasks due by the end of the day (overdue ones
// included) and open tasks without a due date; completion and quick add.
import { createSingleFlight } from "../../core/single-flight";
import { batch, createSignal, onCleanup, type Accessor } from "solid-js";
import { FIRST_SCREEN_ROWS, type DataProvider } from "../../core/provider";
import { DEFAULT_PRIORITY, type FirstTasksQuery, type Task } from "../../core/records";
import { timeOf } from "../../core/filters";
import { whenIdle } from "../../core/when-idle";
import { toDateKey } from "../../core/ids";
import { sendEvent } from "../../core/events";
import { parseQuickAdd, TODAY_QUICK_ADD } from "../../core/quick-add";
import { resolveQuickAddTags } from "./quick-add";
import { endOfDay } from "./today-date";

/** A completed row stays this long, so the check can be seen, before it leaves its list. */
export const COMPLETED_ROW_LINGER_MS = 600;

/** The two lists of Today. */
export type TaskSectionId = "due" | "unassigned";

/** Options of `createDayTasks`. */
export interface DayTasksOptions {
  provider: () => DataProvider;
  /** Called for each task the user completes here. */
  onCompleted: (taskId: string) => void;
}

/** The lists and their operations; must be created inside a component. */
export interface DayTasks {
  due: Accessor<Task[]>;
  unassigned: Accessor<Task[]>;
  /** The open tasks of the due list, shown before all of its rows are read. */
  dueRemaining: Accessor<number>;
  /** The rows of the unassigned list, shown before all of them are read. */
  unassignedCount: Accessor<number>;
  /**
   * Loads both lists for the day: their first rows and counts at once, every row once the page is
   * idle. An answer for a day that is no longer asked for is dropped, and the read of every row
   * is given up when the view is left. Rejects on a storage failure.
   */
  load(day: Date): Promise<void>;
  /** Flips a row's completion; a completed row leaves its list shortly after. */
  toggle(section: TaskSectionId, task: Task): Promise<void>;
  /** Adds a task from a quick-add text; resolves true when one was added. Rejects on a storage failure. */
  quickAdd(section: TaskSectionId, text: string, day: Date): Promise<boolean>;
}

/**
 * `read` with each task that is shown unchanged given as the shown record: the list draws rows
 * by record, so a row the user is on (and its focus) stays when every row arrives.
 */
function keepShown(read: Task[], shown: readonly Task[]): Task[] {
  const byId = new Map(shown.map((t) => [t.id, t]));
  return read.map((t) => {
    const before = byId.get(t.id);
    return before && before.completed === t.completed && timeOf(before.updatedAt) === timeOf(t.updatedAt) ? before : t;
  });
}

/** Creates the task lists of a Today view. */
export function createDayTasks(options: DayTasksOptions): DayTasks {
  const [due, setDue] = createSignal<Task[]>([]);
  const [unassigned, setUnassigned] = createSignal<Task[]>([]);
  const setters = { due: setDue, unassigned: setUnassigned };
  // While a list holds only its first rows, its count is the store's, moved by what is done here.
  const [stored, setStored] = createSignal<Record<TaskSectionId, number | null>>({ due: null, unassigned: null });
  const [moved, setMoved] = createSignal<Record<TaskSectionId, number>>({ due: 0, unassigned: 0 });
  const move = (section: TaskSectionId, by: number) => setMoved((m) => ({ ...m, [section]: m[section] + by }));
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const toggling = createSingleFlight();
  let leaving = new AbortController();
  onCleanup(() => {
    timers.forEach(clearTimeout);
    leaving.abort();
  });
  let loadSeq = 0;
  // Counts the writes made here, so that a read of every row that raced one is made again.
  let writes = 0;

  const dueRemaining = () => {
    const known = stored().due;
    return known === null ? due().filter((t) => !t.completed).length : known + moved().due;
  };
  const unassignedCount = () => {
    const known = stored().unassigned;
    return known === null ? unassigned().length : known + moved().unassigned;
  };

  return {
    due,
    unassigned,
    dueRemaining,
    unassignedCount,
    async load(day) {
      const seq = ++loadSeq;
      leaving.abort();
      leaving = new AbortController();
      const { signal } = leaving;
      const provider = options.provider();
      const end = endOfDay(day);
      // Due at or before the day's last millisecond: before the one after it.
      const before = new Date(timeOf(end) + 1);
      const dueQuery: FirstTasksQuery = { order: "sortOrder", within: { dueBefore: before }, keep: (t) => !t.completed && t.dueDate != null && timeOf(t.dueDate) <= timeOf(end), limit: FIRST_SCREEN_ROWS };
      const undatedQuery: FirstTasksQuery = { order: "sortOrder", within: { undated: true }, keep: (t) => !t.completed && !t.dueDate, limit: FIRST_SCREEN_ROWS };
      // The first rows and the counts through the open tasks' indexes: a few records, so the next
      // view clicked does not wait behind a read of every open task; given up when the view is left.
      let firsts;
      try {
        firsts = await Promise.all([
          provider.getFirstTasks(dueQuery, { signal }),
          provider.getFirstTasks(undatedQuery, { signal }),
          provider.countOpenTasks({ dueBefore: before }, { signal }),
          provider.countOpenTasks({ undated: true }, { signal }),
        ]);
      } catch (error) {
        if (signal.aborted) return;
        throw error;
      }
      const [dueFirst, undatedFirst, dueCount, undatedCount] = firsts;
      if (seq !== loadSeq) return;
      batch(() => {
        setDue(dueFirst.tasks);
        setUnassigned(undatedFirst.tasks);
        setStored({ due: dueFirst.complete ? null : dueCount, unassigned: undatedFirst.complete ? null : undatedCount });
        setMoved({ due: 0, unassigned: 0 });
      });
      if (dueFirst.complete && undatedFirst.complete) return;
      // Every row once the page is idle; given up (not merely ignored) when the view is left.
      await whenIdle();
      if (seq !== loadSeq || signal.aborted) return;
      const readAll = () =>
        Promise.all([
          dueFirst.complete ? null : provider.getTasks({ dueBy: end, completed: false }, { signal }),
          undatedFirst.complete ? null : provider.getOpenTasksWithoutDueDate({ signal }),
        ]);
      let whole;
      try {
        for (;;) {
          const writesBefore = writes;
          whole = await readAll();
          if (writes === writesBefore) break;
        }
      } catch (error) {
        if (signal.aborted) return;
        throw error;
      }
      if (seq !== loadSeq) return;
      const [dueTasks, undated] = whole;
      batch(() => {
        // Rows completed here are still lingering: they stay until their time is up.
        const lingering = (list: Task[]) => list.filter((t) => t.completed);
        if (dueTasks) setDue((list) => [...keepShown(dueTasks, list), ...lingering(list)]);
        if (undated) setUnassigned((list) => [...keepShown(undated, list), ...lingering(list)]);
        setStored((s) => ({ due: dueTasks ? null : s.due, unassigned: undated ? null : s.unassigned }));
      });
    },
    toggle(section, task) {
      // Clicks that come while the row's change is written do nothing.
      return toggling.run(task.id, async () => {
        writes++;
        const { task: updated, changed } = await options.provider().setTaskCompleted(task.id, !task.completed);
        const set = setters[section];
        set((list) => list.map((t) => (t.id === updated.id ? updated : t)));
        if (section === "due" && updated.completed !== task.completed) move("due", updated.completed ? -1 : 1);
        if (!updated.completed) return;
        // Completed in another page already (this list is read only when the day changes): counted there.
        if (changed) options.onCompleted(updated.id);
        const timer = setTimeout(() => {
          timers.delete(timer);
          let removed = false;
          set((list) => list.filter((t) => (t.id === updated.id ? ((removed = true), false) : true)));
          if (removed && section === "unassigned") move("unassigned", -1);
        }, COMPLETED_ROW_LINGER_MS);
        timers.add(timer);
      });
    },
    async quickAdd(section, text, day) {
      const parsed = parseQuickAdd(text, TODAY_QUICK_ADD);
      if (!parsed) return false;
      const provider = options.provider();
      writes++;
      const tagIds = await resolveQuickAddTags(provider, parsed.tagNames);
      // A tag word may have created a tag the sidebar does not show yet.
      if (parsed.tagNames.length > 0) sendEvent("qm:tags-changed");
      const task = await provider.createTask({
        title: parsed.title,
        priority: DEFAULT_PRIORITY,
        tagIds,
        ...(section === "due" ? { dueDay: toDateKey(day) } : {}),
      });
      setters[section]((list) => [...list, task]);
      move(section, 1);
      return true;
    },
  };
}
