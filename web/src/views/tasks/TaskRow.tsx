// One row of the task list: check box, title with chips and due label, flag,
// timer and delete buttons; a click on the title area opens the inline editor.
import { isRepeatClick } from "../../core/single-flight";
import Check from "lucide-solid/icons/check";
import Clock from "lucide-solid/icons/clock";
import Flag from "lucide-solid/icons/flag";
import Pause from "lucide-solid/icons/pause";
import { For, Show, type Component, type JSX } from "solid-js";
import { tagChipColors } from "../../components/tags/tag-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { actionLabel, completionLabel, timerLabel } from "../../components/text/row-labels";
import { PRIORITY_LEVELS, type Tag, type Task } from "../../core/records";
import { dueLabel, type DueTone } from "./due-label";
import type { DayBounds } from "./task-tabs";

/** Text colour of each due-label tone: red, amber, muted. */
const DUE_TONE_COLOR: Record<DueTone, string> = {
  overdue: "var(--qm-danger)",
  today: "var(--qm-warning)",
  muted: "var(--qm-fg-muted)",
};

/** Hex alpha for "half strength" of a priority colour on the check box border. */
const HALF_ALPHA = "80";

/** Properties of `TaskRow`. */
export interface TaskRowProps {
  task: Task;
  /** Loaded tags by id: ids of missing tags draw no chip. */
  tagsById: ReadonlyMap<string, Tag>;
  bounds: DayBounds;
  /** The timer is linked to this task. */
  timerLinked: boolean;
  /** The timer runs linked to this task. */
  timerRunning: boolean;
  editorOpen: boolean;
  onToggle: () => void;
  onToggleEditor: () => void;
  onStartTimer: () => void;
  onDelete: () => void;
  /** The inline editor, drawn under the row while open. */
  editor: () => JSX.Element;
}

/** A task row and, while open, its inline editor. */
export const TaskRow: Component<TaskRowProps> = (props) => {
  const theme = useActiveTheme();
  const level = () => PRIORITY_LEVELS[props.task.priority];
  const checkBorder = () => {
    if (props.task.completed) return undefined;
    const p = props.task.priority;
    return p >= 3 ? `${PRIORITY_LEVELS[p].color}${HALF_ALPHA}` : undefined;
  };
  const due = () => (props.task.dueDate && !props.task.completed ? dueLabel(props.task.dueDate, props.bounds) : null);

  return (
    <div role="listitem" class="border-b border-qm-border-subtle [div:last-child>&]:border-b-0" data-testid="task-row" data-task-id={props.task.id}>
      <div class="group flex min-h-11 items-center gap-3 px-4 py-2 hover:bg-qm-bg-secondary">
        <button
          type="button"
          class="flex size-5 shrink-0 items-center justify-center rounded-[5px] border-2"
          classList={{
            "border-qm-accent bg-qm-accent text-qm-on-accent check-pop": props.task.completed,
            "border-qm-border hover:border-qm-accent": !props.task.completed,
          }}
          style={checkBorder() ? { "border-color": checkBorder() } : undefined}
          role="checkbox"
          aria-checked={props.task.completed}
          aria-label={completionLabel(props.task.title, props.task.completed)}
          onClick={(e) => {
            if (!isRepeatClick(e)) props.onToggle();
          }}
        >
          <Show when={props.task.completed}>
            <Check size={14} stroke-width={3} />
          </Show>
        </button>
        <button
          type="button"
          aria-expanded={props.editorOpen}
          class="flex min-w-0 flex-1 cursor-pointer flex-wrap items-center gap-x-2 gap-y-1 rounded-sm text-left"
          data-testid="task-main"
          onClick={() => props.onToggleEditor()}
        >
          <span
            class="min-w-0 break-words text-sm text-qm-fg-primary"
            classList={{ "line-through text-qm-fg-muted": props.task.completed }}
            data-testid="task-title"
          >
            {props.task.title}
          </span>
          <Show when={props.task.description}>
            <span class="text-xs text-qm-fg-muted" title="Has a description">
              ···
            </span>
          </Show>
          <For each={props.task.tagIds.map((id) => props.tagsById.get(id)).filter((t): t is Tag => !!t)}>
            {(tag) => {
              const colors = () => tagChipColors(tag.color, theme());
              return (
                <span
                  class="rounded-full px-1.5 py-px text-[10px] leading-4"
                  style={{ color: colors().text, "background-color": colors().background }}
                  data-testid="task-tag"
                >
                  {tag.name}
                </span>
              );
            }}
          </For>
          <Show when={due()}>
            {(label) => (
              <span
                class="text-xs"
                style={{ color: DUE_TONE_COLOR[label().tone] }}
                data-testid="due-label"
                data-tone={label().tone}
              >
                {label().text}
              </span>
            )}
          </Show>
        </button>
        <Show when={props.task.priority >= 2 && level()}>
          {(l) => (
            <span class="shrink-0" title={l().label} style={{ color: l().color }} data-testid="task-flag">
              <Flag size={14} />
            </span>
          )}
        </Show>
        <Show when={!props.task.completed}>
          <button
            type="button"
            class="flex size-7 shrink-0 items-center justify-center rounded-md hover:bg-qm-bg-tertiary"
            classList={{
              "text-qm-accent": props.timerLinked,
              "text-qm-fg-muted opacity-0 group-hover:opacity-100 focus-visible:opacity-100 [@media(hover:none)]:opacity-100":
                !props.timerLinked,
            }}
            title={props.timerLinked ? "Timer running" : "Start timer"}
            aria-label={timerLabel(props.task.title, props.timerLinked)}
            onClick={() => props.onStartTimer()}
          >
            <Show when={props.timerRunning} fallback={<Clock size={14} />}>
              <Pause size={14} />
            </Show>
          </button>
        </Show>
        <button
          type="button"
          class="flex size-7 shrink-0 items-center justify-center rounded-md text-qm-fg-muted opacity-0 hover:bg-qm-bg-tertiary hover:text-qm-danger group-hover:opacity-100 focus-visible:opacity-100 [@media(hover:none)]:opacity-100"
          title="Delete task"
          aria-label={actionLabel("Delete", props.task.title)}
          onClick={() => props.onDelete()}
        >
          <span aria-hidden="true">✕</span>
        </button>
      </div>
      <Show when={props.editorOpen}>{props.editor()}</Show>
    </div>
  );
};
