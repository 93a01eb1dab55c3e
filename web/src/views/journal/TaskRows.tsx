// The rows of Today's two task lists.
import { isRepeatClick } from "../../core/single-flight";
import Circle from "lucide-solid/icons/circle";
import CircleCheck from "lucide-solid/icons/circle-check";
import Clock from "lucide-solid/icons/clock";
import Flag from "lucide-solid/icons/flag";
import { Show, type Component } from "solid-js";
import { PRIORITY_LEVELS, type Task } from "../../core/records";
import { isOverdue } from "./today-date";
import { completionLabel, timerLabel } from "../../components/text/row-labels";

/** A row's height (`h-9`): the lists draw only the rows in view and reserve this for the rest. */
export const TASK_ROW_PX = 36;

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

/** The timer button of a row: whether the timer runs for this task, and how to start it. */
export interface TaskRowTimer {
  active: boolean;
  onStart: () => void;
}

/** Properties of `TaskRow`. */
export interface TaskRowProps {
  task: Task;
  /** Which list the row is in: "due-task" or "unassigned-task". */
  testId: string;
  onToggle: () => void;
  /** The due list's timer button; absent in the unassigned list. */
  timer?: TaskRowTimer;
  /** Marks a task past its due day (the due list). */
  showOverdue?: boolean;
}

/** A row of Today's task lists: completion, title, priority, and in the due list the timer button and the overdue mark. */
export const TaskRow: Component<TaskRowProps> = (props) => (
  <div class={rowClass} data-testid={props.testId} data-task-id={props.task.id}>
    <button
      type="button"
      class={checkClass}
      aria-label={completionLabel(props.task.title, props.task.completed)}
      aria-pressed={props.task.completed}
      onClick={(e) => {
        if (!isRepeatClick(e)) props.onToggle();
      }}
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
    <Show when={!props.task.completed && props.timer}>
      {(timer) => (
        <button
          type="button"
          class="flex h-6 w-6 items-center justify-center rounded-md"
          classList={{
            "text-qm-accent": timer().active,
            "text-qm-fg-muted opacity-0 group-hover:opacity-100 focus:opacity-100 hover:text-qm-fg-primary": !timer().active,
          }}
          title={timer().active ? "Timer running" : "Start timer"}
          aria-label={timerLabel(props.task.title, timer().active)}
          onClick={() => timer().onStart()}
        >
          <Clock size={14} />
        </button>
      )}
    </Show>
    <Show when={props.showOverdue && isOverdue(props.task)}>
      <span class="shrink-0 text-xs font-medium text-qm-danger">Overdue</span>
    </Show>
  </div>
);
