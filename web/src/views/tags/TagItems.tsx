// The body of the tag page: sub-tag chips, then the notes, events and tasks
// under the selected path, each section only when it has entries.
import { isRepeatClick } from "../../core/single-flight";
import Check from "lucide-solid/icons/check";
import FileText from "lucide-solid/icons/file-text";
import Flag from "lucide-solid/icons/flag";
import { For, Show, type JSX } from "solid-js";
import { VirtualList } from "../../components/list/VirtualList";
import type { CalendarEvent, Tag, Task } from "../../core/records";
import { markdownExcerpt } from "../../components/text/excerpt";
import { formatDate } from "../../components/text/date-format";
import { relativeTime } from "../../components/text/relative-time";
import type { TagSelection } from "./tag-selection";
import { completionLabel } from "../../components/text/row-labels";

/** Length of a note's excerpt in its row. */
const EXCERPT_CHARS = 120;
/** A note row before it is drawn: title line and two lines of excerpt. */
const NOTE_ROW_ESTIMATE_PX = 68;
/** A task row's height. */
const TASK_ROW_ESTIMATE_PX = 32;
const URGENT = 4;
const HIGH = 3;

const shortDate = (d: Date | string) => formatDate(new Date(d), undefined, { month: "short", day: "numeric" });
const shortTime = (d: Date | string) => formatDate(new Date(d), undefined, { hour: "numeric", minute: "2-digit" });

/** The colour of an event's square: the first loaded tag it carries that has a colour. */
function eventColor(event: CalendarEvent, tags: readonly Tag[]): string | null {
  return tags.find((t) => t.color && event.tagIds.includes(t.id))?.color ?? null;
}

function Section(props: { title: string; count: string | null; children: JSX.Element }): JSX.Element {
  return (
    <section class="mb-6">
      <h2 class="mb-2 flex items-center gap-2 text-xs font-semibold tracking-wide text-qm-fg-muted uppercase">
        {props.title}
        <Show when={props.count !== null}>
          <span class="rounded-full bg-qm-bg-tertiary px-1.5 text-[11px] font-normal normal-case">{props.count}</span>
        </Show>
      </h2>
      {props.children}
    </section>
  );
}

/** Properties of `TagItems`. */
export interface TagItemsProps {
  selection: TagSelection;
  /** False while only some of the notes are loaded: their number is not shown yet. */
  notesCounted: boolean;
  tags: readonly Tag[];
  now: number;
  onSelectPath: (path: string) => void;
  onOpenNote: (id: string) => void;
  onOpenCalendar: () => void;
  onToggleTask: (task: Task) => void;
  /** The element that scrolls the sections: the long lists draw only the rows in its view. */
  scrollParent: () => HTMLElement | undefined;
}

/** The sections of a selection. */
export function TagItems(props: TagItemsProps): JSX.Element {
  const openTasks = () => props.selection.tasks.filter((t) => !t.completed).length;
  return (
    <>
      <Show when={props.selection.subTags.length > 0}>
        <section class="mb-6">
          <h2 class="mb-2 text-xs font-semibold tracking-wide text-qm-fg-muted uppercase">Sub-tags</h2>
          <div class="flex flex-wrap gap-2">
            <For each={props.selection.subTags}>
              {(tag) => (
                <button
                  type="button"
                  class="flex items-center gap-1.5 rounded-full border border-qm-border px-2.5 py-0.5 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary"
                  data-testid="sub-tag"
                  onClick={() => props.onSelectPath(tag.name)}
                >
                  <Show when={tag.color}>{(c) => <span class="h-2 w-2 rounded-full" style={{ background: c() }} />}</Show>
                  {tag.name.split("/").at(-1)}
                </button>
              )}
            </For>
          </div>
        </section>
      </Show>
      <Show when={props.selection.notes.length > 0}>
        <Section title="Notes" count={props.notesCounted ? String(props.selection.notes.length) : null}>
          <VirtualList items={props.selection.notes} key={(note) => note.id} estimate={NOTE_ROW_ESTIMATE_PX} scrollParent={props.scrollParent} data-testid="tag-notes">
            {(note) => (
              <button
                type="button"
                class="block w-full rounded-md px-2 py-2 text-left hover:bg-qm-bg-secondary"
                data-testid="tag-note"
                onClick={() => props.onOpenNote(note.id)}
              >
                <span class="flex items-center gap-2">
                  <FileText size={14} class="shrink-0 text-qm-fg-muted" />
                  <span class="min-w-0 flex-1 truncate text-sm font-medium" data-testid="tag-note-title">
                    {note.title || "Untitled"}
                  </span>
                  <span class="shrink-0 text-xs text-qm-fg-muted">{relativeTime(note.updatedAt)}</span>
                </span>
                <Show when={note.content !== ""}>
                  <span class="mt-0.5 line-clamp-2 pl-[22px] text-xs text-qm-fg-secondary">{markdownExcerpt(note.content, EXCERPT_CHARS)}</span>
                </Show>
              </button>
            )}
          </VirtualList>
        </Section>
      </Show>
      <Show when={props.selection.events.length > 0}>
        <Section title="Events" count={String(props.selection.events.length)}>
          <For each={props.selection.events}>
            {(event) => (
              <button
                type="button"
                class="block w-full rounded-md px-2 py-2 text-left hover:bg-qm-bg-secondary"
                data-testid="tag-event"
                data-past={new Date(event.endTime).getTime() < props.now ? "" : undefined}
                onClick={() => props.onOpenCalendar()}
              >
                <span class="flex items-center gap-2">
                  <span
                    class="h-2.5 w-2.5 shrink-0 rounded-sm"
                    classList={{ "bg-qm-accent": eventColor(event, props.tags) === null }}
                    style={eventColor(event, props.tags) ? { background: eventColor(event, props.tags)! } : undefined}
                  />
                  {/* A past event is set back by a lighter shade that still reads, not by fading. */}
                  <span class="min-w-0 flex-1 truncate text-sm" classList={{ "text-qm-fg-muted": new Date(event.endTime).getTime() < props.now }}>
                    {event.title}
                  </span>
                  <span class="shrink-0 text-xs text-qm-fg-muted">
                    {`${shortDate(event.startTime)} · ${event.allDay ? "All day" : shortTime(event.startTime)}`}
                  </span>
                </span>
                <Show when={event.location}>
                  <span class="block pl-[18px] text-xs text-qm-fg-muted">{`📍 ${event.location}`}</span>
                </Show>
                <Show when={event.recurrence}>
                  <span class="block pl-[18px] text-xs text-qm-fg-muted">🔁 Recurring</span>
                </Show>
              </button>
            )}
          </For>
        </Section>
      </Show>
      <Show when={props.selection.tasks.length > 0}>
        <Section title="Tasks" count={`${openTasks()} open`}>
          <VirtualList items={props.selection.tasks} key={(task) => task.id} estimate={TASK_ROW_ESTIMATE_PX} scrollParent={props.scrollParent} data-testid="tag-tasks">
            {(task) => (
              <div class="flex items-center gap-2 rounded-md px-2 py-1.5" data-testid="tag-task">
                <button
                  type="button"
                  aria-label={completionLabel(task.title, task.completed)}
                  aria-pressed={task.completed}
                  class="flex h-4 w-4 shrink-0 items-center justify-center rounded-full border"
                  classList={{ "border-qm-accent bg-qm-accent text-qm-on-accent": task.completed, "border-qm-fg-muted": !task.completed }}
                  onClick={(e) => {
                    if (!isRepeatClick(e)) props.onToggleTask(task);
                  }}
                >
                  <Show when={task.completed}>
                    <Check size={10} />
                  </Show>
                </button>
                <span class="min-w-0 flex-1 truncate text-sm" classList={{ "text-qm-fg-muted line-through": task.completed }} data-testid="tag-task-title">
                  {task.title}
                </span>
                <Show when={task.priority > 2}>
                  <Flag size={12} class={task.priority >= URGENT ? "text-red-500" : task.priority === HIGH ? "text-orange-500" : ""} />
                </Show>
                <Show when={task.dueDate}>{(due) => <span class="shrink-0 text-xs text-qm-fg-muted" data-testid="tag-task-due">{shortDate(due())}</span>}</Show>
              </div>
            )}
          </VirtualList>
        </Section>
      </Show>
    </>
  );
}
