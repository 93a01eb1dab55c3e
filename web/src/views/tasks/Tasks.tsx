// The task list at /tasks: four tabs with their counts, the one-line quick
// add, rows that complete, edit, delete and start a focus period in place.
// The first rows of a tab come from a bounded read; every task (and the
// counts) once the page has drawn them.
import CalendarIcon from "lucide-solid/icons/calendar";
import CircleCheck from "lucide-solid/icons/circle-check";
import Inbox from "lucide-solid/icons/inbox";
import Sun from "lucide-solid/icons/sun";
import { createEffect, createMemo, createSignal, For, on, Show, untrack, type Component, type JSX } from "solid-js";
import { usePageState } from "../../app/page-state";
import { useActivityLogger } from "../../core/activity-logger";
import { reportFailure } from "../../core/report-failure";
import { whenIdle } from "../../core/when-idle";
import { FIRST_SCREEN_ROWS } from "../../core/provider";
import type { Priority, Tag, TaskPatch } from "../../core/records";
import { useStore } from "../../core/store-context";
import { useTimerContext } from "../../timer/TimerProvider";
import { VirtualList } from "../../components/list/VirtualList";
import { QuickAddBar } from "./QuickAddBar";
import { TaskEditor } from "./TaskEditor";
import { createTaskList } from "./task-list";
import { TaskRow } from "./TaskRow";
import { dayBounds, firstRowsQuery, tabCounts, TASK_TABS, tasksForTab, type TaskTabId } from "./task-tabs";
import { onTabListKey } from "../../components/tabs/tab-keys";

/** The one panel the tabs switch between. */
const TASKS_PANEL_ID = "tasks-panel";

/** The empty-state icon of each tab. */
const EMPTY_ICONS: Record<TaskTabId, (props: { size: number }) => JSX.Element> = {
  inbox: Inbox,
  today: Sun,
  upcoming: CalendarIcon,
  completed: CircleCheck,
};

/** A closed row's height (44 px and its border); rows with chips that wrap or an open editor are measured. */
const TASK_ROW_ESTIMATE_PX = 45;

/** A load the user did not ask for failed: logged; the list stays as it was until the next load. */
const reportLoadFailure = (error: unknown) => reportFailure("Loading the tasks", error, { notice: false });

/** The Tasks view. */
const Tasks: Component = () => {
  const store = useStore();
  const [pageState, { setTasks: setTasksPage }] = usePageState();
  const logger = useActivityLogger();
  const timer = useTimerContext();
  const list = createTaskList({ provider: store.provider, onCompleted: (id) => logger.logTask(id) });

  const [text, setText] = createSignal("");
  const [priority, setPriority] = createSignal<Priority>(1);
  const [dueDate, setDueDate] = createSignal<Date | null>(null);
  const [editingId, setEditingId] = createSignal<string | null>(null);

  const activeTab = (): TaskTabId => {
    const id = pageState.tasks.activeTab;
    return TASK_TABS.some((t) => t.id === id) ? (id as TaskTabId) : "inbox";
  };
  // Measured afresh with each load, so a view left open past midnight catches up on the next write.
  const bounds = createMemo(() => (list.loads(), dayBounds(new Date())));
  const loadFirstRows = (tab: TaskTabId) => {
    return list.loadFirstScreen(tab, firstRowsQuery(tab, untrack(bounds), FIRST_SCREEN_ROWS)).catch(reportLoadFailure);
  };

  createEffect(
    on(store.ready, (ready) => {
      if (!ready) return;
      void (async () => {
        if (!list.complete()) {
          // The tags first: the rows' chips and a quick add need them, and they are few.
          void list.loadTags().catch(reportLoadFailure);
          await loadFirstRows(untrack(activeTab));
          await whenIdle();
        }
        await list.load();
      })().catch(reportLoadFailure);
    }),
  );
  // A tab opened while every task is still loading shows its own first rows.
  createEffect(
    on(activeTab, (tab) => {
      if (store.ready() && !list.complete()) void loadFirstRows(tab);
    }, { defer: true }),
  );

  const counts = createMemo(() => tabCounts(list.records(), bounds()));
  const shown = createMemo(() => {
    const tab = activeTab();
    const tasks = list.complete() ? tasksForTab(list.records(), tab, bounds()) : (list.firstScreen(tab)?.tasks ?? []);
    return tasks.map((t) => list.handle(t.id));
  });
  // Whether the tab's rows are all there, so that an empty list says so only when it is.
  const known = () => list.complete() || list.firstScreen(activeTab())?.complete === true;
  const tagsById = createMemo(() => new Map<string, Tag>(list.tags().map((t) => [t.id, t])));

  const add = async () => {
    if (!text().trim()) return;
    try {
      const added = await list.quickAdd(text(), { priority: priority(), dueDate: dueDate() });
      if (!added) return;
      setText("");
      setPriority(1);
      setDueDate(null);
    } catch (error) {
      reportFailure("Adding the task", error);
    }
  };
  const save = (id: string, patch: TaskPatch) =>
    list.update(id, patch).catch((error) => reportFailure("Saving the task", error));
  const remove = (id: string) => {
    if (editingId() === id) setEditingId(null);
    list.remove(id).catch((error) => reportFailure("Deleting the task", error));
  };

  return (
    <div class="flex h-full min-h-0 flex-col bg-qm-bg-primary text-qm-fg-primary" data-testid="tasks-view">
      <header class="flex h-12 shrink-0 items-center border-b border-qm-border-subtle px-4">
        <h1 class="text-lg font-semibold">Tasks</h1>
      </header>
      {/* Tabs share the bar in equal cells, so a count that appears moves no other tab. In a
          narrow window the count sits on a line of its own under the label, kept free
          while the counts load, so even a long count is never cut at the edge. */}
      <nav
        class="flex h-10 shrink-0 items-stretch border-b border-qm-border-subtle px-2"
        role="tablist"
        aria-label="Task lists"
        onKeyDown={(e) =>
          onTabListKey(
            e,
            TASK_TABS.map((t) => t.id),
            activeTab(),
            (id) => setTasksPage({ activeTab: id }),
          )
        }
      >
        <For each={TASK_TABS}>
          {(tab) => {
            const active = () => activeTab() === tab.id;
            return (
              <button
                type="button"
                role="tab"
                id={`tasks-tab-${tab.id}`}
                aria-selected={active()}
                aria-controls={TASKS_PANEL_ID}
                tabIndex={active() ? 0 : -1}
                data-tab-id={tab.id}
                class="-mb-px flex min-w-0 flex-1 basis-0 flex-col items-center justify-center border-b-2 px-1 text-[13px] leading-4 sm:max-w-40 sm:flex-row sm:gap-1.5 sm:text-sm"
                classList={{
                  "border-qm-accent font-medium text-qm-fg-primary": active(),
                  "border-transparent text-qm-fg-muted hover:text-qm-fg-primary": !active(),
                }}
                data-tab={tab.id}
                onClick={() => setTasksPage({ activeTab: tab.id })}
              >
                <span class="whitespace-nowrap">{tab.label}</span>
                <span class="flex h-3.5 items-center sm:contents">
                  <Show when={list.complete() && counts()[tab.id] > 0}>
                    <span
                      class="min-w-5 rounded-full px-1.5 text-center text-[10px] leading-3.5 sm:text-[11px] sm:leading-5"
                      classList={{ "bg-qm-accent text-qm-on-accent": active(), "bg-qm-bg-tertiary text-qm-fg-muted": !active() }}
                      data-testid="tab-count"
                    >
                      {counts()[tab.id]}
                    </span>
                  </Show>
                </span>
              </button>
            );
          }}
        </For>
      </nav>
      <div class="flex min-h-0 flex-1 flex-col" role="tabpanel" id={TASKS_PANEL_ID} aria-labelledby={`tasks-tab-${activeTab()}`}>
        <Show when={activeTab() !== "completed"}>
          <QuickAddBar
            text={text()}
            priority={priority()}
            dueDate={dueDate()}
            onText={setText}
            onPriority={setPriority}
            onDueDate={setDueDate}
            onSubmit={() => void add()}
          />
        </Show>
        <Show
          when={shown().length > 0}
          fallback={
            <div class="min-h-0 flex-1 overflow-y-auto">
              <Show when={known()}>
                <div class="flex flex-col items-center justify-center gap-3 py-16 text-sm text-qm-fg-muted" data-testid="tasks-empty">
                  <span class="opacity-40">{EMPTY_ICONS[activeTab()]({ size: 32 })}</span>
                  {TASK_TABS.find((t) => t.id === activeTab())!.emptyText}
                </div>
              </Show>
            </div>
          }
        >
          <VirtualList
            class="min-h-0 flex-1 overflow-y-auto pb-clear-timer"
            role="list"
            data-testid="task-list"
            items={shown()}
            key={(task) => task.id}
            estimate={TASK_ROW_ESTIMATE_PX}
          >
            {(record) => (
              <Show when={list.latest(record.id)}>
                {(task) => (
                  <TaskRow
                    task={task()}
                    tagsById={tagsById()}
                    bounds={bounds()}
                    timerLinked={timer.state().taskId === record.id}
                    timerRunning={timer.isRunning() && timer.state().taskId === record.id}
                    editorOpen={editingId() === record.id}
                    onToggle={() => void list.toggle(task()).catch((error) => reportFailure(task().completed ? "Reopening the task" : "Completing the task", error))}
                    onToggleEditor={() => setEditingId((id) => (id === record.id ? null : record.id))}
                    onStartTimer={() => void timer.startForTask(record.id, task().title)}
                    onDelete={() => remove(record.id)}
                    editor={() => <TaskEditor task={task()} onSave={(patch) => void save(record.id, patch)} onClose={() => setEditingId(null)} />}
                  />
                )}
              </Show>
            )}
          </VirtualList>
        </Show>
      </div>
    </div>
  );
};

export default Tasks;
