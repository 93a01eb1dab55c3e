// The rows of Today's two task lists.
import Circle from "lucide-solid/icons/circle";
import CircleCheck from "lucide-solid/icons/circle-check";
import Clock from "lucide-solid/icons/clock";
import Flag from "lucide-solid/icons/flag";
import { Show, type Component } from "solid-js";
import { PRIORITY_LEVELS, type Task } from "../../core/records";
import { isOverdue } from "./today-date";

const rowClass = "group flex h-9 items-center gap-2 rounded-md px-2 hover:bg-qm-bg-tertiary";
const checkClass = "flex h-5 w-5 shrink-0 items-center justify-center rounded-full text-qm-fg-muted hover:text-qm-accent";

/** The flag of a task above medium priority, in its level's colour. */
const PriorityFlag: Component<{ priority: number }> = (props) => (
  <Show when={props.priority > 2 && PRIORITY_LEVELS[props.priority]}>
    {(level) => (
      <span title={level().label} data-testid="priority-flag" style={{ color: level().color }}>
        <Flag size={14} />
      </span>
    )}
  </Show>
);

/** Properties of `DueTaskRow`. */
export interface DueTaskRowProps {
  task: Task;
  /** The timer is running for this task. */
  timerActive: boolean;
  onToggle: () => void;
  onStartTimer: () => void;
}

/** A row of the due list: completion, title, priority, the timer button and the overdue mark. */
export const DueTaskRow: Component<DueTaskRowProps> = (props) => (
  <div class={rowClass} classList={{ "opacity-50": props.task.completed }} data-testid="due-task" data-task-id={props.task.id}>
    <button
      type="button"
      class={checkClass}
      aria-label={props.task.completed ? "Mark as not done" : "Mark as done"}
      aria-pressed={props.task.completed}
      onClick={() => props.onToggle()}
    >
      <Show when={props.task.completed} fallback={<Circle size={18} />}>
        <span class="text-qm-accent">
          <CircleCheck size={18} />
        </span>
      </Show>
    </button>
    <span
      class="min-w-0 flex-1 truncate text-sm"
      classList={{ "line-through text-qm-fg-muted": props.task.completed }}
      data-testid="task-title"
    >
      {props.task.title}
    </span>
    <PriorityFlag priority={props.task.priority} />
    <Show when={!props.task.completed}>
      <button
        type="button"
        class="flex h-6 w-6 items-center justify-center rounded-md"
        classList={{
          "text-qm-accent": props.timerActive,
          "text-qm-fg-muted opacity-0 group-hover:opacity-100 focus:opacity-100 hover:text-qm-fg-primary": !props.timerActive,
        }}
        title={props.timerActive ? "Timer running" : "Start timer"}
        aria-label={props.timerActive ? "Timer running" : "Start timer"}
        onClick={() => props.onStartTimer()}
      >
        <Clock size={14} />
      </button>
    </Show>
    <Show when={isOverdue(props.task)}>
      <span class="shrink-0 text-xs font-medium text-red-500">Overdue</span>
    </Show>
  </div>
);

/** Properties of `UnassignedTaskRow`. */
export interface UnassignedTaskRowProps {
  task: Task;
  onToggle: () => void;
}

/** A row of the unassigned list: completion, title and priority. */
export const UnassignedTaskRow: Component<UnassignedTaskRowProps> = (props) => (
  <div class={rowClass} classList={{ "opacity-50": props.task.completed }} data-testid="unassigned-task" data-task-id={props.task.id}>
    <button
      type="button"
      class={checkClass}
      aria-label="Mark as done"
      onClick={() => props.onToggle()}
    >
      <Circle size={18} />
    </button>
    <span class="min-w-0 flex-1 truncate text-sm" data-testid="task-title">
      {props.task.title}
    </span>
    <PriorityFlag priority={props.task.priority} />
  </div>
);
