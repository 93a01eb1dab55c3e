// The inline editor under a task row: description, priority, due date and tags,
// each edit saved on its own.
import Flag from "lucide-solid/icons/flag";
import Minus from "lucide-solid/icons/minus";
import { createMemo, For, Show, type Component } from "solid-js";
import { DatePicker } from "../../components/date-picker/DatePicker";
import { TagPicker } from "../../components/tags/TagPicker";
import { PRIORITY_LEVELS, type Priority, type Task, type TaskPatch } from "../../core/records";
import { toDateKey } from "../../core/ids";

/** Properties of `TaskEditor`. */
export interface TaskEditorProps {
  task: Task;
  /** Saves one field. */
  onSave: (patch: TaskPatch) => void;
  onClose: () => void;
}

const PRIORITIES: readonly Priority[] = [1, 2, 3, 4];
const labelClass = "w-16 shrink-0 text-xs font-medium text-qm-fg-muted";

/** The editor of one task, indented to the row's title. */
export const TaskEditor: Component<TaskEditorProps> = (props) => {
  // Changes only with the stored text: a reload of the list (another row's write, the whole list
  // arriving) brings a new record each time and must not wipe what is being typed.
  const description = createMemo(() => props.task.description ?? "");
  return (
    <div class="flex flex-col gap-3 pb-3 pl-12 pr-4 pt-1" data-testid="task-editor">
      <textarea
        rows={2}
        class="w-full resize-none rounded-md border border-qm-border bg-qm-bg-primary px-2 py-1.5 text-sm text-qm-fg-primary outline-none placeholder:text-qm-fg-muted focus:border-qm-accent"
        placeholder="Add description..."
        value={description()}
        onBlur={(e) => {
          const text = e.currentTarget.value;
          if (text !== description()) props.onSave({ description: text });
        }}
      />
      <div class="flex items-center gap-2">
        <span class={labelClass}>Priority</span>
        <For each={PRIORITIES}>
          {(p) => {
            const current = () => props.task.priority === p;
            return (
              <button
                type="button"
                class="flex size-7 items-center justify-center rounded-md border border-qm-border-subtle hover:bg-qm-bg-tertiary"
                classList={{ "ring-2 ring-current": current(), "text-qm-fg-muted": !current() }}
                style={current() ? { color: PRIORITY_LEVELS[p].color } : undefined}
                title={PRIORITY_LEVELS[p].label}
                aria-pressed={current()}
                onClick={() => props.onSave({ priority: p })}
              >
                <Show when={p > 1} fallback={<Minus size={14} />}>
                  <Flag size={14} />
                </Show>
              </button>
            );
          }}
        </For>
      </div>
      <div class="flex items-center gap-2">
        <span class={labelClass}>Due</span>
        <DatePicker value={props.task.dueDate} size="sm" label="Due date" onChange={(date) => props.onSave(date ? { dueDay: toDateKey(date) } : { dueDate: null })} />
        <Show when={props.task.dueDate}>
          <button
            type="button"
            class="rounded-md px-2 py-1 text-xs text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
            onClick={() => props.onSave({ dueDate: null })}
          >
            Clear
          </button>
        </Show>
      </div>
      <div class="flex items-start gap-2">
        <span class={`${labelClass} pt-0.5`}>Tags</span>
        <TagPicker selectedIds={props.task.tagIds} onChange={(tagIds) => props.onSave({ tagIds })} />
      </div>
      <div>
        <button
          type="button"
          class="rounded-md bg-qm-bg-tertiary px-3 py-1 text-xs font-medium text-qm-fg-primary hover:bg-[var(--qm-bg-quaternary)]"
          onClick={() => props.onClose()}
        >
          Done
        </button>
      </div>
    </div>
  );
};
