// One note of the notes list: title, age, excerpt and word count.
import { createSignal, Show, type Component } from "solid-js";
import Pin from "lucide-solid/icons/pin";
import { isCoarsePointer } from "../../app/layout";
import type { Note } from "../../core/records";
import { markdownExcerpt } from "../../components/text/excerpt";
import { relativeTime } from "../../components/text/relative-time";

/** Properties of `NoteRow`. */
export interface NoteRowProps {
  note: Note;
  /** The row was clicked: open the note. */
  onOpen: (id: string) => void;
  /** The pin button was clicked. */
  onTogglePin: (note: Note) => void;
}

/** A note in the notes list; the pin button pins or unpins without opening the note. */
export const NoteRow: Component<NoteRowProps> = (props) => {
  const open = () => props.onOpen(props.note.id);
  // An unpinned row's pin shows only under the pointer or the focus: draw it only then.
  // A finger has no hover, so there it is always drawn.
  const [hot, setHot] = createSignal(false);
  return (
    <div
      role="link"
      tabindex="0"
      class="note-card group cursor-pointer border-b border-qm-border-subtle px-4 py-3 hover:bg-qm-bg-secondary"
      data-testid="note-row"
      data-note-id={props.note.id}
      onClick={open}
      onPointerEnter={() => setHot(true)}
      onPointerLeave={() => setHot(false)}
      onFocusIn={() => setHot(true)}
      onKeyDown={(e) => {
        if (e.key === "Enter" && e.target === e.currentTarget) open();
      }}
    >
      <div class="flex items-center gap-2">
        <Show when={props.note.pinned}>
          <Pin size={12} class="shrink-0 text-qm-accent" data-testid="pinned-glyph" />
        </Show>
        <span class="min-w-0 flex-1 truncate text-sm font-medium text-qm-fg-primary" data-testid="note-title">
          {props.note.title || "Untitled"}
        </span>
        <button
          type="button"
          title={props.note.pinned ? "Unpin" : "Pin to top"}
          class="flex size-4 shrink-0 items-center justify-center rounded-sm text-qm-accent pointer-coarse:-m-3 pointer-coarse:size-10"
          classList={{ "pointer-fine:invisible pointer-fine:group-hover:visible pointer-fine:group-focus-within:visible": !props.note.pinned }}
          onClick={(e) => {
            e.stopPropagation();
            props.onTogglePin(props.note);
          }}
        >
          <Show when={props.note.pinned || hot() || isCoarsePointer()}>
            <Pin size={12} />
          </Show>
        </button>
        <span class="shrink-0 text-xs text-qm-fg-muted">{relativeTime(props.note.updatedAt)}</span>
      </div>
      <Show when={props.note.content !== ""}>
        <p class="mt-1 line-clamp-2 text-xs text-qm-fg-secondary">{markdownExcerpt(props.note.content)}</p>
      </Show>
      <div class="mt-1 text-[11px] text-qm-fg-muted">{`${props.note.wordCount} words`}</div>
    </div>
  );
};

export default NoteRow;
