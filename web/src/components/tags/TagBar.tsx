// The notes list's tag chips: filter the list, create and delete tags.
import { createEffect, createSignal, For, on, Show, type Component } from "solid-js";
import { useStore } from "../../core/store-context";
import type { Tag } from "../../core/records";
import { sendEvent } from "../../core/events";
import { nextTagColor, tagChipColors } from "./tag-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { reportFailure } from "../../core/report-failure";
import { InlineTextField } from "../InlineTextField";
import { pressAsButton } from "../press-keys";

/** Properties of `TagBar`. */
export interface TagBarProps {
  /** The ids of the selected tags. */
  selectedTagIds: () => readonly string[];
  /** A chip was clicked. */
  onToggle: (tagId: string) => void;
}

/**
 * Every tag as a chip in the store's order. A click toggles the filter; the
 * "×" of a tag that is not a system tag deletes it at once; "+ tag" creates
 * one in the next palette colour.
 */
export const TagBar: Component<TagBarProps> = (props) => {
  const theme = useActiveTheme();
  const store = useStore();
  const [tags, setTags] = createSignal<Tag[]>([]);
  const [adding, setAdding] = createSignal(false);
  const [draft, setDraft] = createSignal("");

  const load = async () => {
    try {
      setTags(await store.provider().getTags());
    } catch (error) {
      // The chips stay as they were; the next load shows the stored state.
      reportFailure("Loading the tags", error, { notice: false });
    }
  };
  createEffect(on(store.ready, (ready) => ready && void load()));

  /** Runs a write (a failure is reported as `where`), reloads, and tells other tag lists (the sidebar). */
  const write = async (where: string, action: () => Promise<unknown>) => {
    try {
      await action();
    } catch (error) {
      reportFailure(where, error);
    }
    await load();
    sendEvent("qm:tags-changed");
  };

  const closeField = () => {
    setDraft("");
    setAdding(false);
  };

  const create = async () => {
    const name = draft().trim();
    if (!name) return;
    const color = nextTagColor(tags().length);
    closeField();
    await write("Creating the tag", () => store.provider().createTag(name, color));
  };

  const remove = (tag: Tag) => write("Deleting the tag", () => store.provider().deleteTag(tag.id));

  return (
    <div class="flex flex-wrap items-center gap-1.5" data-testid="tag-bar">
      <For each={tags()}>
        {(tag) => {
          const colors = () => tagChipColors(tag.color, theme());
          const selected = () => props.selectedTagIds().includes(tag.id);
          return (
            <span
              class="group inline-flex items-center rounded-full text-xs font-medium"
              classList={{
                "ring-2 ring-qm-accent ring-offset-1 ring-offset-qm-bg-secondary": selected(),
              }}
              style={{ color: colors().text, "background-color": selected() ? colors().background : colors().faint }}
              data-testid="tag-chip"
              data-selected={selected() ? "true" : "false"}
            >
              <button
                type="button"
                class="inline-flex items-center gap-1.5 py-0.5 pl-2"
                classList={{ "pr-2": !!tag.system, "pr-1": !tag.system }}
                aria-pressed={selected()}
                onClick={() => props.onToggle(tag.id)}
              >
                <span class="inline-block size-1.5 rounded-full" style={{ "background-color": colors().color }} />
                {tag.name}
              </button>
              <Show when={!tag.system}>
                <span
                  role="button"
                  tabindex="0"
                  aria-label={`Delete tag ${tag.name}`}
                  class="cursor-pointer pr-2 leading-none pointer-fine:invisible pointer-fine:group-hover:visible pointer-fine:group-focus-within:visible pointer-coarse:-my-3 pointer-coarse:inline-flex pointer-coarse:size-10 pointer-coarse:items-center pointer-coarse:justify-center pointer-coarse:pr-0"
                  onClick={(e) => {
                    e.stopPropagation();
                    void remove(tag);
                  }}
                  onKeyDown={(e) => pressAsButton(e, () => void remove(tag))}
                >
                  ×
                </span>
              </Show>
            </span>
          );
        }}
      </For>
      <Show
        when={adding()}
        fallback={
          <button
            type="button"
            class="rounded-full px-2 py-0.5 text-xs text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
            onClick={() => setAdding(true)}
          >
            + tag
          </button>
        }
      >
        <InlineTextField
          autofocus
          placeholder="tag name"
          class="w-[80px] rounded-full border border-qm-border bg-qm-bg-primary px-2 py-0.5 text-xs outline-none focus:border-qm-accent"
          value={draft()}
          onInput={setDraft}
          onSave={() => void create()}
          onCancel={closeField}
          onBlur={() => {
            if (!draft().trim()) closeField();
          }}
        />
      </Show>
    </div>
  );
};

export default TagBar;
