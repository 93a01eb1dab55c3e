// Chips of every tag for choosing the tags of a record (the task editor).
import { createEffect, createSignal, For, on, type Component } from "solid-js";
import { useStore } from "../../core/store-context";
import type { Tag } from "../../core/records";
import { tagChipColors } from "./tag-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { reportFailure } from "../../core/report-failure";

/** Properties of `TagPicker`. */
export interface TagPickerProps {
  /** The ids of the chosen tags. */
  selectedIds: readonly string[];
  /** The new list of chosen ids after a click. */
  onChange: (tagIds: string[]) => void;
}

/** Every tag as a chip; a click adds or removes it. It creates and deletes nothing. */
export const TagPicker: Component<TagPickerProps> = (props) => {
  const theme = useActiveTheme();
  const store = useStore();
  const [tags, setTags] = createSignal<Tag[]>([]);
  createEffect(
    on(store.ready, async (ready) => {
      if (!ready) return;
      try {
        setTags(await store.provider().getTags());
      } catch (error) {
        // No chips until a later mount loads them.
        reportFailure("Loading the tags", error, { notice: false });
      }
    }),
  );

  const toggle = (id: string) => {
    const current = props.selectedIds;
    props.onChange(current.includes(id) ? current.filter((x) => x !== id) : [...current, id]);
  };

  return (
    <div class="flex flex-wrap gap-1.5" data-testid="tag-picker">
      <For each={tags()}>
        {(tag) => {
          const colors = () => tagChipColors(tag.color, theme());
          const selected = () => props.selectedIds.includes(tag.id);
          return (
            <button
              type="button"
              aria-pressed={selected()}
              class="inline-flex items-center gap-1.5 rounded-full px-2 py-0.5 text-xs"
              classList={{ "ring-1 ring-qm-accent": selected() }}
              style={{ color: colors().text, "background-color": selected() ? colors().background : colors().faint }}
              onClick={() => toggle(tag.id)}
            >
              <span class="inline-block size-1.5 rounded-full" style={{ "background-color": colors().color }} />
              {tag.name}
            </button>
          );
        }}
      </For>
    </div>
  );
};

export default TagPicker;
