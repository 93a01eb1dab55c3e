// The day view's side panel when nothing is edited: the day's notes, tasks and
// events, and the way to its daily note.
import { useNavigate } from "@solidjs/router";
import CircleCheck from "lucide-solid/icons/circle-check";
import Circle from "lucide-solid/icons/circle";
import FileText from "lucide-solid/icons/file-text";
import Flag from "lucide-solid/icons/flag";
import Plus from "lucide-solid/icons/plus";
import { createRenderEffect, For, Show, type Component, type JSX } from "solid-js";
import { parseDateKey } from "../../core/ids";
import { markdownExcerpt } from "../../components/text/excerpt";
import { useCalendar } from "./calendar-core";
import { defaultCreateHour } from "./calendar-dates";
import { createEventCards } from "./event-cards";
import { completionLabel } from "../../components/text/row-labels";

/** Flag colours of the task priorities above Low. */
export const PRIORITY_FLAG_COLORS: Readonly<Record<number, string>> = {
  4: "rgb(248 113 113)",
  3: "rgb(251 146 60)",
  2: "rgb(96 165 250)",
};

const Section: Component<{ title: string; children: JSX.Element }> = (props) => (
  <section class="flex flex-col gap-2">
    <h3 class="text-[11px] font-semibold uppercase tracking-wide text-qm-fg-muted">{props.title}</h3>
    {props.children}
  </section>
);

/** The summary of one day. */
export const DaySummary: Component<{ dayKey: string; isToday: boolean }> = (props) => {
  const core = useCalendar();
  const navigate = useNavigate();
  const notes = () => core.notesByDate().get(props.dayKey) ?? [];
  const tasks = () => core.tasksByDate().get(props.dayKey) ?? [];
  const events = () => core.eventsByDate().get(props.dayKey) ?? [];
  // Cards are drawn outside the reactive tree: a page of a day with a hundred series keeps most of them.
  const cardList = (
    <div
      class="contents"
      onClick={(e) => {
        const entry = cards.entryOf(e.target);
        if (entry) core.openEditForm(entry);
      }}
    />
  ) as HTMLDivElement;
  const cards = createEventCards(cardList);
  createRenderEffect(() => cards.update(events()));
  const creating = () => core.createSlot() !== null;
  return (
    <div class="flex flex-col gap-4 p-4 pb-clear-timer" data-testid="day-summary">
      <Section title="Notes">
        <For each={notes()} fallback={<p class="text-xs text-qm-fg-muted">No notes for this day.</p>}>
          {(note) => (
            <button
              type="button"
              class="w-full rounded-md border border-qm-border bg-qm-bg-primary p-2 text-left hover:border-qm-accent"
              onClick={() => navigate(`/notes/${note.id}`)}
            >
              <span class="flex items-center gap-1.5">
                <span style={{ color: "rgb(96 165 250)" }}>
                  <FileText size={13} />
                </span>
                <span class="truncate text-xs font-medium text-qm-fg-primary">{note.title || "Untitled"}</span>
              </span>
              <span class="mt-1 line-clamp-2 text-[11px] text-qm-fg-secondary">{markdownExcerpt(note.content, 120)}</span>
            </button>
          )}
        </For>
      </Section>
      <Section title="Tasks">
        <For each={tasks()} fallback={<p class="text-xs text-qm-fg-muted">No tasks for this day.</p>}>
          {(task) => (
            <div class="flex items-start gap-2 rounded-md border border-qm-border bg-qm-bg-primary p-2">
              <button
                type="button"
                aria-label={completionLabel(task.title, task.completed)}
                class={task.completed ? "text-qm-accent" : "text-qm-fg-muted"}
                onClick={() => void core.toggleTaskCompleted(task)}
              >
                {task.completed ? <CircleCheck size={15} /> : <Circle size={15} />}
              </button>
              <span class="min-w-0 flex-1">
                <span class="block text-xs" classList={{ "line-through text-qm-fg-muted": task.completed, "text-qm-fg-primary": !task.completed }}>
                  {task.title}
                </span>
                <Show when={task.description}>
                  <span class="block truncate text-[10px] text-qm-fg-muted">{task.description}</span>
                </Show>
              </span>
              <Show when={PRIORITY_FLAG_COLORS[task.priority]}>
                <span style={{ color: PRIORITY_FLAG_COLORS[task.priority] }}>
                  <Flag size={13} />
                </span>
              </Show>
            </div>
          )}
        </For>
      </Section>
      <Section title="Events">
        <Show when={!creating()}>
          <button
            type="button"
            class="flex w-full items-center justify-center gap-1 rounded-md border border-dashed border-qm-border px-3 py-1.5 text-xs text-qm-fg-secondary hover:border-qm-accent hover:text-qm-accent"
            onClick={() => core.openCreateForm(props.dayKey, defaultCreateHour(parseDateKey(props.dayKey)!))}
          >
            <Plus size={12} /> New event
          </button>
        </Show>
        {cardList}
        <Show when={events().length === 0 && !creating()}>
          <p class="text-xs text-qm-fg-muted">No events for this day.</p>
        </Show>
      </Section>
      <button
        type="button"
        class="flex w-full items-center justify-center gap-1 rounded-md border border-dashed border-qm-border px-3 py-1.5 text-xs text-qm-fg-secondary hover:border-qm-accent hover:text-qm-accent"
        onClick={() => navigate(`/today?date=${props.dayKey}`)}
      >
        <Plus size={12} /> Open daily note
      </button>
    </div>
  );
};
