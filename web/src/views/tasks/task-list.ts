// The task list's records and the writes it makes: every task and tag of the
// store, loaded again after each of its own writes.
import { createSignal, type Accessor } from "solid-js";
import { createStore, reconcile } from "solid-js/store";
import { sendEvent } from "../../core/events";
import { TAG_PALETTE } from "../../components/tags/tag-colors";
import type { DataProvider } from "../../core/provider";
import { findOrCreateTag, parseQuickAdd, TASK_LIST_QUICK_ADD, uniqueIds } from "../../core/quick-add";
import type { Priority, Tag, Task, TaskPatch } from "../../core/records";

/** What a quick add takes besides its text. */
export interface QuickAddChoice {
  priority: Priority;
  dueDate: Date | null;
}

/** Options of `createTaskList`. */
export interface TaskListOptions {
  provider: () => DataProvider;
  /** Called once for each task the user completes (not for one unchecked). */
  onCompleted: (taskId: string) => void;
}

/** The loaded lists and the view's writes; each write rejects on a storage failure and loads the tasks again after success. */
export interface TaskList {
  tasks: Accessor<Task[]>;
  tags: Accessor<Tag[]>;
  /** Counts the loads of the task list, so that what depends on the day is measured again with each. */
  loads: Accessor<number>;
  /** Loads every task and every tag. */
  load(): Promise<void>;
  /** The id of the tag named `name` ignoring case; a new tag (next palette colour) is announced with `qm:tags-changed`. */
  findOrCreateTag(name: string): Promise<string>;
  /** Adds the task a quick-add line asks for; resolves false when it asks for none. */
  quickAdd(text: string, choice: QuickAddChoice): Promise<boolean>;
  /** Flips a task's completion. */
  toggle(task: Task): Promise<void>;
  /** Saves one edit of a task. */
  update(id: string, patch: TaskPatch): Promise<void>;
  /** Deletes a task for good. */
  remove(id: string): Promise<void>;
}

/** Creates the task list's state; call inside a component. */
export function createTaskList(options: TaskListOptions): TaskList {
  // Reconciled by id, so a reload keeps each row (and an open editor) in place.
  const [loaded, setLoaded] = createStore<{ tasks: Task[] }>({ tasks: [] });
  const [tags, setTags] = createSignal<Tag[]>([]);
  const [loads, setLoads] = createSignal(0);
  const provider = () => options.provider();
  const loadTasks = async () => {
    const list = await provider().getTasks();
    setLoaded("tasks", reconcile(list, { key: "id" }));
    setLoads((n) => n + 1);
  };
  const loadTags = async () => setTags(await provider().getTags());

  const findOrCreate = async (name: string) => {
    const { tag, created } = await findOrCreateTag(provider(), tags(), name, TAG_PALETTE);
    if (created) {
      await loadTags();
      sendEvent("qm:tags-changed");
    }
    return tag.id;
  };

  return {
    tasks: () => loaded.tasks,
    tags,
    loads,
    async load() {
      await Promise.all([loadTasks(), loadTags()]);
    },
    findOrCreateTag: findOrCreate,
    async quickAdd(text, choice) {
      const parsed = parseQuickAdd(text, TASK_LIST_QUICK_ADD);
      if (!parsed) return false;
      // One after another, so two new tags of one line take consecutive colours.
      const ids: string[] = [];
      for (const name of parsed.tagNames) ids.push(await findOrCreate(name));
      const tagIds = uniqueIds(ids);
      await provider().createTask({
        title: parsed.title,
        priority: choice.priority,
        ...(tagIds.length > 0 ? { tagIds } : {}),
        ...(choice.dueDate ? { dueDate: choice.dueDate } : {}),
      });
      await loadTasks();
      return true;
    },
    async toggle(task) {
      const { id, completed } = task;
      await provider().updateTask(id, { completed: !completed });
      if (!completed) options.onCompleted(id);
      await loadTasks();
    },
    async update(id, patch) {
      await provider().updateTask(id, patch);
      await loadTasks();
    },
    async remove(id) {
      await provider().deleteTask(id);
      await loadTasks();
    },
  };
}
