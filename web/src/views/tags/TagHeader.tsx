// The tag page's header: the colour button with its popover, the path with
// its rename field, and the counts line.
import Pencil from "lucide-solid/icons/pencil";
import { createSignal, For, Show, type JSX } from "solid-js";
import type { Tag } from "../../core/records";

/** The swatches of the colour popover, in order. */
export const TAG_VIEW_PALETTE: readonly string[] = Object.freeze([
  "#228be6",
  "#40c057",
  "#fab005",
  "#fa5252",
  "#be4bdb",
  "#fd7e14",
  "#20c997",
  "#e64980",
  "#7950f2",
  "#868e96",
  "#15aabf",
  "#82c91e",
]);

/** The rename field takes the focus this long after opening, once it is drawn. */
const RENAME_FOCUS_DELAY_MS = 10;

/** Why a rename was refused, in words for the field. */
export interface RenameRefusal {
  refused: string;
}

/** Properties of `TagHeader`. */
export interface TagHeaderProps {
  path: string;
  /** The tag named exactly `path`, or undefined for a level no tag names. */
  tag: Tag | undefined;
  countsLine: string;
  /** Resolves true when the name was stored, or with the reason the name is refused (shown in the field). */
  onRename: (name: string) => Promise<true | RenameRefusal | false>;
  /** Resolves true when the colour was stored. */
  onColor: (color: string | null) => Promise<boolean>;
}

/** The header of the detail pane. A system tag keeps its name: it offers no rename. */
export function TagHeader(props: TagHeaderProps): JSX.Element {
  const [renaming, setRenaming] = createSignal(false);
  const [draft, setDraft] = createSignal("");
  const [refusal, setRefusal] = createSignal<string | null>(null);
  const [popoverOpen, setPopoverOpen] = createSignal(false);
  let field: HTMLInputElement | undefined;

  const renamable = () => props.tag !== undefined && props.tag.system !== true;
  const startRename = () => {
    if (!renamable()) return;
    setDraft(props.tag!.name);
    setRefusal(null);
    setRenaming(true);
    setTimeout(() => {
      field?.focus();
      field?.select();
    }, RENAME_FOCUS_DELAY_MS);
  };
  const closeAll = () => {
    setRenaming(false);
    setPopoverOpen(false);
  };
  const save = async () => {
    const name = draft().trim();
    if (name === "" || !props.tag) return;
    if (name !== props.tag.name) {
      const result = await props.onRename(name);
      if (result !== true) {
        if (result) setRefusal(result.refused);
        return;
      }
    }
    closeAll();
  };
  const pick = async (color: string | null) => {
    if (!props.tag) return;
    if (await props.onColor(color)) setPopoverOpen(false);
  };

  return (
    <header class="relative flex h-12 shrink-0 items-center gap-3 border-b border-qm-border px-4">
      <button
        type="button"
        title="Change tag color"
        class="h-5 w-5 shrink-0 rounded-full"
        classList={{ "bg-qm-fg-muted opacity-30": !props.tag?.color }}
        style={props.tag?.color ? { background: props.tag.color } : undefined}
        data-testid="tag-color-button"
        onClick={() => setPopoverOpen(!popoverOpen())}
      />
      <Show when={popoverOpen()}>
        <div class="absolute top-11 left-3 z-20 w-48 rounded-lg border border-qm-border bg-qm-bg-elevated p-3 shadow-lg" data-testid="tag-color-popover">
          <p class="mb-2 text-xs font-medium text-qm-fg-secondary">Tag color</p>
          <div class="grid grid-cols-6 gap-1.5">
            <For each={TAG_VIEW_PALETTE}>
              {(color) => (
                <button
                  type="button"
                  title={color}
                  aria-pressed={props.tag?.color === color}
                  class="h-6 w-6 rounded-full"
                  classList={{ "ring-2 ring-qm-accent ring-offset-1": props.tag?.color === color }}
                  style={{ background: color }}
                  onClick={() => void pick(color)}
                />
              )}
            </For>
          </div>
          <div class="my-2 border-t border-qm-border-subtle" />
          <button type="button" class="text-xs text-qm-fg-secondary hover:text-qm-fg-primary" onClick={() => void pick(null)}>
            Remove color
          </button>
        </div>
      </Show>
      <Show
        when={renaming()}
        fallback={
          <h1 class="max-w-[60%] shrink-0 truncate text-base font-semibold" title={renamable() ? "Double-click to rename" : undefined} onDblClick={startRename}>
            {props.path}
          </h1>
        }
      >
        <input
          ref={field}
          class="min-w-0 flex-1 rounded-md border border-qm-accent bg-qm-bg-primary px-2 py-1 text-sm outline-none"
          aria-label="Tag name"
          aria-invalid={refusal() !== null}
          aria-describedby={refusal() !== null ? "tag-rename-refusal" : undefined}
          classList={{ "border-red-500": refusal() !== null }}
          value={draft()}
          onInput={(e) => {
            setDraft(e.currentTarget.value);
            setRefusal(null);
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") void save();
            else if (e.key === "Escape") closeAll();
          }}
        />
        <Show when={refusal()}>
          {(text) => (
            <p id="tag-rename-refusal" role="alert" class="absolute top-11 left-10 z-10 rounded-md border border-red-500/40 bg-qm-bg-elevated px-2 py-1 text-xs text-qm-fg-primary shadow">
              {text()}
            </p>
          )}
        </Show>
        <button type="button" title="Save" class="rounded-md bg-qm-accent px-2 py-1 text-xs text-qm-on-accent" onClick={() => void save()}>
          Save
        </button>
        <button type="button" title="Cancel" class="rounded-md px-2 py-1 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={closeAll}>
          Cancel
        </button>
      </Show>
      <Show when={!renaming() && renamable()}>
        <button type="button" title="Rename tag" aria-label="Rename tag" class="rounded-md p-1 text-qm-fg-muted hover:bg-qm-bg-tertiary" onClick={startRename}>
          <Pencil size={14} />
        </button>
      </Show>
      {/* In a narrow column the counts give way before the tag's own name does, and leave the row to the rename field. */}
      <Show when={!renaming()}>
        <span class="ml-auto min-w-0 truncate text-xs text-qm-fg-muted" title={props.countsLine} data-testid="tag-counts">
          {props.countsLine}
        </span>
      </Show>
    </header>
  );
}
