// The task list at /tasks: four tabs with their counts, the one-line quick
// add, rows that complete, edit, delete and start a focus period in place.
import CalendarIcon from "lucide-solid/icons/calendar";
import CircleCheck from "lucide-solid/icons/circle-check";
import Inbox from "lucide-solid/icons/inbox";
import Sun from "lucide-solid/icons/sun";
import { createEffect, createMemo, createSignal, For, on, Show, type Component, type JSX } from "solid-js";
import { usePageState } from "../../app/page-state";
import { useActivityLogger } from "../../core/activity-logger";
import type { Priority, Tag, TaskPatch } from "../../core/records";
import { useStore } from "../../core/store-context";
import { useTimerContext } from "../../timer/TimerProvider";
import { QuickAddBar } from "./QuickAddBar";
import { TaskEditor } from "./TaskEditor";
import { createTaskList } from "./task-list";
import { TaskRow } from "./TaskRow";
import { dayBounds, tabCounts, TASK_TABS, tasksForTab, type TaskTabId } from "./task-tabs";

/** The empty-state icon of each tab. */
const EMPTY_ICONS: Record<TaskTabId, (props: { size: number }) => JSX.Element> = {
  inbox: Inbox,
  today: Sun,
  upcoming: CalendarIcon,
  completed: CircleCheck,
};

/** A storage failure of the user's own action: logged; the list stays as it was until the next load. */
function reportTaskFailure(action: string, error: unknown): void {
  console.error(`[quillmoor] Could not ${action}:`, error);
}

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

  createEffect(
    on(store.ready, (ready) => {
      if (ready) list.load().catch((error) => reportTaskFailure("load the tasks", error));
    }),
  );

  const activeTab = (): TaskTabId => {
    const id = pageState.tasks.activeTab;
    return TASK_TABS.some((t) => t.id === id) ? (id as TaskTabId) : "inbox";
  };
  // Measured afresh with each load, so a view left open past midnight catches up on the next write.
  const bounds = createMemo(() => (list.loads(), dayBounds(new Date())));
  const counts = createMemo(() => tabCounts(list.tasks(), bounds()));
  const shown = createMemo(() => tasksForTab(list.tasks(), activeTab(), bounds()));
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
      reportTaskFailure("add the task", error);
    }
  };
  const save = (id: string, patch: TaskPatch) =>
    list.update(id, patch).catch((error) => reportTaskFailure("save the task", error));
  const remove = (id: string) => {
    if (editingId() === id) setEditingId(null);
    list.remove(id).catch((error) => reportTaskFailure("delete the task", error));
  };

  return (
    <div class="flex h-full min-h-0 flex-col bg-qm-bg-primary text-qm-fg-primary" data-testid="tasks-view">
      <header class="flex h-12 shrink-0 items-center border-b border-qm-border-subtle px-4">
        <h1 class="text-lg font-semibold">Tasks</h1>
      </header>
      <nav class="flex h-10 shrink-0 items-stretch gap-0.5 overflow-x-auto border-b border-qm-border-subtle px-2 sm:gap-1" role="tablist">
        <For each={TASK_TABS}>
          {(tab) => {
            const active = () => activeTab() === tab.id;
            return (
              <button
                type="button"
                role="tab"
                aria-selected={active()}
                class="-mb-px inline-flex shrink-0 items-center gap-1.5 border-b-2 px-2 text-sm sm:px-3"
                classList={{
                  "border-qm-accent font-medium text-qm-fg-primary": active(),
                  "border-transparent text-qm-fg-muted hover:text-qm-fg-primary": !active(),
                }}
                data-tab={tab.id}
                onClick={() => setTasksPage({ activeTab: tab.id })}
              >
                {tab.label}
                <Show when={counts()[tab.id] > 0}>
                  <span
                    class="min-w-5 rounded-full px-1.5 text-center text-[11px] leading-5"
                    classList={{ "bg-qm-accent text-white": active(), "bg-qm-bg-tertiary text-qm-fg-muted": !active() }}
                    data-testid="tab-count"
                  >
                    {counts()[tab.id]}
                  </span>
                </Show>
              </button>
            );
          }}
        </For>
      </nav>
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
      <div class="min-h-0 flex-1 overflow-y-auto">
        <Show
          when={shown().length > 0}
          fallback={
            <div class="flex flex-col items-center justify-center gap-3 py-16 text-sm text-qm-fg-muted" data-testid="tasks-empty">
              <span class="opacity-40">{EMPTY_ICONS[activeTab()]({ size: 32 })}</span>
              {TASK_TABS.find((t) => t.id === activeTab())!.emptyText}
            </div>
          }
        >
          <ul>
            <For each={shown()}>
              {(task) => (
                <TaskRow
                  task={task}
                  tagsById={tagsById()}
                  bounds={bounds()}
                  timerLinked={timer.state().taskId === task.id}
                  timerRunning={timer.isRunning() && timer.state().taskId === task.id}
                  editorOpen={editingId() === task.id}
                  onToggle={() => void list.toggle(task).catch((error) => reportTaskFailure("complete the task", error))}
                  onToggleEditor={() => setEditingId((id) => (id === task.id ? null : task.id))}
                  onStartTimer={() => void timer.startForTask(task.id, task.title)}
                  onDelete={() => remove(task.id)}
                  editor={() => (
                    <TaskEditor task={task} onSave={(patch) => void save(task.id, patch)} onClose={() => setEditingId(null)} />
                  )}
                />
              )}
            </For>
          </ul>
        </Show>
      </div>
    </div>
  );
};

export default Tasks;
