// The task list's records and the writes it makes: every task and tag of the
// store, loaded again after each of its own writes, and before the first whole
// load the first rows of a tab from a bounded read.
import { createSingleFlight } from "../../core/single-flight";
import { batch, createMemo, createSignal, onCleanup, type Accessor } from "solid-js";
import { sendEvent } from "../../core/events";
import { TAG_PALETTE } from "../../components/tags/tag-colors";
import type { DataProvider } from "../../core/provider";
import { findOrCreateTag, parseQuickAdd, TASK_LIST_QUICK_ADD, uniqueIds } from "../../core/quick-add";
import type { FirstTasks, FirstTasksQuery, Priority, Tag, Task, TaskPatch } from "../../core/records";
import { toDateKey } from "../../core/ids";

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

/** A task's place in the list: one object per id for as long as the view lives, so a row drawn for it outlives a reload. */
export interface TaskHandle {
  readonly id: string;
}

/** The loaded lists and the view's writes; each write rejects on a storage failure and loads the tasks again after success. */
export interface TaskList {
  /** Every task as loaded last (plain records, renewed with each load); empty until `complete`. */
  records: Accessor<readonly Task[]>;
  /** True once every task has been loaded. */
  complete: Accessor<boolean>;
  /** The first rows read for `key` by `loadFirstScreen`, while not every task is loaded. */
  firstScreen(key: string): FirstTasks | undefined;
  /** Reads the first rows of `key` through `query`, unless they were asked for already or every task is loaded. */
  loadFirstScreen(key: string, query: FirstTasksQuery): Promise<void>;
  /** The handle of `id`, the same object on every call. */
  handle(id: string): TaskHandle;
  /** The task of `id` as loaded last (in a first screen until every task is); undefined once gone. Tracks the loads. */
  latest(id: string): Task | undefined;
  tags: Accessor<Tag[]>;
  /** Counts the loads of the task list, so that what depends on the day is measured again with each. */
  loads: Accessor<number>;
  /** Loads every task and every tag. */
  load(): Promise<void>;
  /** Loads every tag. */
  loadTags(): Promise<void>;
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
  // Plain records: thousands of tasks are neither wrapped nor diffed field by field. Rows are kept
  // across a reload by their handles and read the new record of their id.
  const [records, setRecords] = createSignal<readonly Task[]>([]);
  const [complete, setComplete] = createSignal(false);
  const [firstScreens, setFirstScreens] = createSignal<ReadonlyMap<string, FirstTasks>>(new Map());
  const asked = new Set<string>();
  const toggling = createSingleFlight();
  const byId = createMemo(() => {
    if (complete()) return new Map(records().map((t) => [t.id, t]));
    const first = new Map<string, Task>();
    for (const screen of firstScreens().values()) for (const t of screen.tasks) first.set(t.id, t);
    return first;
  });
  const handles = new Map<string, TaskHandle>();
  const [tags, setTags] = createSignal<Tag[]>([]);
  const [loads, setLoads] = createSignal(0);
  const provider = () => options.provider();
  // A read of every task still under way when the view is left is given up, not left to run.
  const leaving = new AbortController();
  onCleanup(() => leaving.abort());
  // A load that started before the one shown last answers older records: it is dropped.
  let started = 0;
  let shown = 0;
  const loadTasks = async () => {
    const ticket = ++started;
    let list: Task[];
    try {
      list = await provider().getTasks(undefined, { signal: leaving.signal });
    } catch (error) {
      if (leaving.signal.aborted) return;
      throw error;
    }
    if (ticket < shown) return;
    shown = ticket;
    const kept = new Set(list.map((t) => t.id));
    for (const id of handles.keys()) if (!kept.has(id)) handles.delete(id);
    batch(() => {
      setRecords(list);
      setComplete(true);
      setFirstScreens(new Map());
      setLoads((n) => n + 1);
    });
  };
  // A quick add before the first tag read would not find an existing tag and make a second one.
  let tagsKnown = false;
  const loadTags = async () => {
    setTags(await provider().getTags());
    tagsKnown = true;
  };

  const findOrCreate = async (name: string) => {
    if (!tagsKnown) await loadTags();
    const { tag, created } = await findOrCreateTag(provider(), tags(), name, TAG_PALETTE);
    if (created) {
      await loadTags();
      sendEvent("qm:tags-changed");
    }
    return tag.id;
  };

  return {
    records,
    complete,
    firstScreen: (key) => firstScreens().get(key),
    async loadFirstScreen(key, query) {
      if (complete() || asked.has(key)) return;
      asked.add(key);
      let first: FirstTasks;
      try {
        first = await provider().getFirstTasks(query);
      } catch (error) {
        // Asked again on the next visit of the tab, unless the whole list has come by then.
        asked.delete(key);
        throw error;
      }
      if (complete()) return;
      setFirstScreens((screens) => new Map(screens).set(key, first));
    },
    handle(id) {
      let handle = handles.get(id);
      if (!handle) handles.set(id, (handle = { id }));
      return handle;
    },
    latest: (id) => byId().get(id),
    tags,
    loads,
    async load() {
      await Promise.all([loadTasks(), loadTags()]);
    },
    loadTags,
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
        ...(choice.dueDate ? { dueDay: toDateKey(choice.dueDate) } : {}),
      });
      await loadTasks();
      return true;
    },
    toggle(task) {
      // Clicks that come while the row's change is written and the list read again do nothing.
      return toggling.run(task.id, async () => {
        const { id, completed } = task;
        const { changed } = await provider().setTaskCompleted(id, !completed);
        // Completed in another page already: counted there.
        if (!completed && changed) options.onCompleted(id);
        await loadTasks();
      });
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
