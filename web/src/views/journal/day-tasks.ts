// Today's two task lists: open tasks due by the end of the day (overdue ones
// included) and open tasks without a due date; completion and quick add.
import { createSingleFlight } from "../../core/single-flight";
import { createSignal, onCleanup, type Accessor } from "solid-js";
import type { DataProvider } from "../../core/provider";
import { DEFAULT_PRIORITY, type Task } from "../../core/records";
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
  /** Loads both lists for the day; an answer for a day that is no longer asked for is dropped. Rejects on a storage failure. */
  load(day: Date): Promise<void>;
  /** Flips a row's completion; a completed row leaves its list shortly after. */
  toggle(section: TaskSectionId, task: Task): Promise<void>;
  /** Adds a task from a quick-add text; resolves true when one was added. Rejects on a storage failure. */
  quickAdd(section: TaskSectionId, text: string, day: Date): Promise<boolean>;
}

/** Creates the task lists of a Today view. */
export function createDayTasks(options: DayTasksOptions): DayTasks {
  const [due, setDue] = createSignal<Task[]>([]);
  const [unassigned, setUnassigned] = createSignal<Task[]>([]);
  const setters = { due: setDue, unassigned: setUnassigned };
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const toggling = createSingleFlight();
  onCleanup(() => timers.forEach(clearTimeout));
  let loadSeq = 0;

  return {
    due,
    unassigned,
    async load(day) {
      const seq = ++loadSeq;
      const provider = options.provider();
      // Two index reads of open tasks, not a read of every task: the next view clicked does not wait for one.
      const [dueTasks, undated] = await Promise.all([provider.getTasks({ dueBy: endOfDay(day), completed: false }), provider.getOpenTasksWithoutDueDate()]);
      if (seq !== loadSeq) return;
      setDue(dueTasks);
      setUnassigned(undated);
    },
    toggle(section, task) {
      // Clicks that come while the row's change is written do nothing.
      return toggling.run(task.id, async () => {
        const updated = await options.provider().updateTask(task.id, { completed: !task.completed });
        const set = setters[section];
        set((list) => list.map((t) => (t.id === updated.id ? updated : t)));
        if (!updated.completed) return;
        options.onCompleted(updated.id);
        const timer = setTimeout(() => {
          timers.delete(timer);
          set((list) => list.filter((t) => t.id !== updated.id));
        }, COMPLETED_ROW_LINGER_MS);
        timers.add(timer);
      });
    },
    async quickAdd(section, text, day) {
      const parsed = parseQuickAdd(text, TODAY_QUICK_ADD);
      if (!parsed) return false;
      const provider = options.provider();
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
      return true;
    },
  };
}
