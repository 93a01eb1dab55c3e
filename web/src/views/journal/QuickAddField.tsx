// The one-line quick add under each of Today's task lists.
import Plus from "lucide-solid/icons/plus";
import { onCleanup, onMount, type Component } from "solid-js";
import { InlineTextField } from "../../components/InlineTextField";

/** The field takes the focus this long after opening, once it is drawn. */
const FOCUS_DELAY_MS = 10;

/** Properties of `QuickAddField`. */
export interface QuickAddFieldProps {
  value: string;
  onInput: (text: string) => void;
  /** Enter: add the task. */
  onSubmit: () => void;
  /** Escape or "Cancel": close and empty the field. */
  onCancel: () => void;
}

/** The open quick-add field: a plus glyph, the text field and "Cancel". */
export const QuickAddField: Component<QuickAddFieldProps> = (props) => {
  let input!: HTMLInputElement;
  onMount(() => {
    const timer = setTimeout(() => input.focus(), FOCUS_DELAY_MS);
    onCleanup(() => clearTimeout(timer));
  });
  return (
    <div class="flex items-center gap-2 rounded-md border border-qm-border-subtle px-2 py-1" data-testid="quick-add">
      <span class="text-qm-fg-muted">
        <Plus size={14} />
      </span>
      <InlineTextField
        inputRef={(el) => (input = el)}
        class="min-w-0 flex-1 bg-transparent text-sm text-qm-fg-primary outline-none"
        placeholder="Task title... #tag"
        value={props.value}
        onInput={(text) => props.onInput(text)}
        onSave={() => props.onSubmit()}
        onCancel={() => props.onCancel()}
      />
      <button type="button" class="text-xs text-qm-fg-muted hover:text-qm-fg-primary" onClick={() => props.onCancel()}>
        Cancel
      </button>
    </div>
  );
};
