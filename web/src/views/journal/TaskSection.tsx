// One of Today's task sections: a header that opens and closes it, its rows,
// and the add button that opens the quick-add field.
import ChevronDown from "lucide-solid/icons/chevron-down";
import ChevronRight from "lucide-solid/icons/chevron-right";
import Plus from "lucide-solid/icons/plus";
import { Show, type Component, type JSX } from "solid-js";
import { QuickAddField } from "./QuickAddField";

/** Properties of `TaskSection`. */
export interface TaskSectionProps {
  id: string;
  label: string;
  /** Text after the label ("3 remaining", "2"); nothing when empty. */
  count?: string;
  open: boolean;
  onToggleOpen: () => void;
  /** Shown beside the header (the due section's "Open Tasks"). */
  headerExtra?: JSX.Element;
  /** The rows; `emptyText` shows instead when there are none. */
  children: JSX.Element;
  isEmpty: boolean;
  emptyText?: string;
  addLabel: string;
  quickAddOpen: boolean;
  quickAddText: string;
  onOpenQuickAdd: () => void;
  onQuickAddInput: (text: string) => void;
  onQuickAddSubmit: () => void;
  onQuickAddCancel: () => void;
}

/** A task section of Today. */
export const TaskSection: Component<TaskSectionProps> = (props) => (
  <section class="mb-4" data-testid={`${props.id}-section`}>
    <div class="flex items-center gap-2">
      <button
        type="button"
        class="flex items-center gap-1 text-sm font-semibold text-qm-fg-secondary hover:text-qm-fg-primary"
        aria-expanded={props.open}
        onClick={() => props.onToggleOpen()}
      >
        <Show when={props.open} fallback={<ChevronRight size={16} />}>
          <ChevronDown size={16} />
        </Show>
        <span>{props.label}</span>
        <Show when={props.count}>
          <span class="ml-1 text-xs font-normal text-qm-fg-muted" data-testid={`${props.id}-count`}>
            {props.count}
          </span>
        </Show>
      </button>
      {props.headerExtra}
    </div>
    <Show when={props.open}>
      <div class="mt-1 flex flex-col">
        <Show when={!props.isEmpty} fallback={<Show when={props.emptyText}><p class="px-2 py-1 text-sm text-qm-fg-muted">{props.emptyText}</p></Show>}>
          {props.children}
        </Show>
        <Show
          when={props.quickAddOpen}
          fallback={
            <button
              type="button"
              class="mt-1 flex items-center gap-2 rounded-md px-2 py-1 text-sm text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
              onClick={() => props.onOpenQuickAdd()}
            >
              <Plus size={14} />
              {props.addLabel}
            </button>
          }
        >
          <div class="mt-1">
            <QuickAddField
              value={props.quickAddText}
              onInput={props.onQuickAddInput}
              onSubmit={props.onQuickAddSubmit}
              onCancel={props.onQuickAddCancel}
            />
          </div>
        </Show>
      </div>
    </Show>
  </section>
);
