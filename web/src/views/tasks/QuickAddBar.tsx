// The task list's one-line quick add: the field, "Add", and the options row
// (priority, due presets) shown while the field, or the row itself, has the focus.
import Flag from "lucide-solid/icons/flag";
import Plus from "lucide-solid/icons/plus";
import { createSignal, For, onCleanup, Show, type Component } from "solid-js";
import { PRIORITY_LEVELS, type Priority } from "../../core/records";
import { DUE_PRESETS, nextPriority } from "./quick-add-options";
import { dayBounds } from "./task-tabs";

/** After the field or the row loses the focus, the row waits this long for a click on it before hiding. */
const OPTIONS_HIDE_DELAY_MS = 100;

/** Properties of `QuickAddBar`. */
export interface QuickAddBarProps {
  text: string;
  priority: Priority;
  dueDate: Date | null;
  onText: (text: string) => void;
  onPriority: (priority: Priority) => void;
  onDueDate: (date: Date | null) => void;
  /** "Add" or Enter. */
  onSubmit: () => void;
}

/** The quick-add field with its "Add" button and options row. */
export const QuickAddBar: Component<QuickAddBarProps> = (props) => {
  const [showOptions, setShowOptions] = createSignal(false);
  let overOptions = false;
  let hideTimer: ReturnType<typeof setTimeout> | undefined;
  let field!: HTMLInputElement;
  let row: HTMLDivElement | undefined;
  onCleanup(() => clearTimeout(hideTimer));

  // Tab from the field reaches the row's buttons: a row that hid under the focus would drop it.
  // "Add" is not the row: the focus there hides it, as a click on "Add" does.
  const onBlur = () => {
    clearTimeout(hideTimer);
    hideTimer = setTimeout(() => {
      const focus = document.activeElement;
      if (!overOptions && focus !== field && !row?.contains(focus)) setShowOptions(false);
    }, OPTIONS_HIDE_DELAY_MS);
  };
  // A click in the row hands the focus back to the field, so typing goes on and a later blur hides the row.
  // An option applies, then the focus goes back to the field (so its blur still hides the row).
  const refocus = () => field.focus();
  const level = () => PRIORITY_LEVELS[props.priority];
  const sameDay = (a: Date | null, b: Date) => !!a && a.getTime() === b.getTime();

  return (
    <div class="border-b border-qm-border-subtle px-4 py-3" data-testid="task-quick-add">
      <div class="flex items-center gap-2">
        <div class="flex min-w-0 flex-1 items-center gap-2 rounded-md border border-qm-border bg-qm-bg-primary px-2 py-1.5 focus-within:border-qm-accent">
          <span class="text-qm-fg-muted">
            <Plus size={14} />
          </span>
          <input
            ref={field}
            class="min-w-0 flex-1 bg-transparent text-sm text-qm-fg-primary outline-none placeholder:text-qm-fg-muted"
            placeholder="Add a task..."
            value={props.text}
            onInput={(e) => props.onText(e.currentTarget.value)}
            onFocus={() => {
              clearTimeout(hideTimer);
              setShowOptions(true);
            }}
            onBlur={onBlur}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              props.onSubmit();
            }}
          />
        </div>
        <button
          type="button"
          class="rounded-md bg-qm-accent px-3 py-1.5 text-sm font-medium text-qm-on-accent hover:bg-qm-accent-hover disabled:cursor-default disabled:opacity-40"
          disabled={!props.text.trim()}
          onClick={() => props.onSubmit()}
        >
          Add
        </button>
      </div>
      <Show when={showOptions()}>
        <div
          ref={row}
          class="mt-2 flex flex-wrap items-center gap-1.5 text-xs"
          data-testid="quick-add-options"
          onFocusOut={onBlur}
          onMouseEnter={() => (overOptions = true)}
          onMouseLeave={() => (overOptions = false)}
        >
          <button
            type="button"
            class="inline-flex items-center gap-1 rounded-md px-2 py-1 hover:bg-qm-bg-tertiary"
            classList={{ "text-qm-fg-muted": props.priority === 1 }}
            style={props.priority > 1 ? { color: level().color } : undefined}
            title={`Priority: ${level().label}`}
            onClick={() => {
              props.onPriority(nextPriority(props.priority));
              refocus();
            }}
          >
            <Flag size={12} />
            {props.priority === 1 ? "Priority" : level().label}
          </button>
          <span class="mx-1 h-4 w-px bg-qm-border-subtle" />
          <For each={DUE_PRESETS}>
            {(preset) => {
              const active = () => sameDay(props.dueDate, preset.date(dayBounds(new Date())));
              return (
                <button
                  type="button"
                  class="rounded-md px-2 py-1 hover:bg-qm-bg-tertiary"
                  classList={{ "text-qm-accent font-medium bg-qm-accent-subtle": active(), "text-qm-fg-muted": !active() }}
                  aria-pressed={active()}
                  onClick={() => {
                    props.onDueDate(preset.date(dayBounds(new Date())));
                    refocus();
                  }}
                >
                  {preset.label}
                </button>
              );
            }}
          </For>
          <Show when={props.dueDate}>
            <button
              type="button"
              class="rounded-md px-2 py-1 text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
              onClick={() => {
                props.onDueDate(null);
                refocus();
              }}
            >
              ✕ Clear date
            </button>
          </Show>
        </div>
      </Show>
    </div>
  );
};
