// The month grid: Monday-first weeks with ISO week numbers, up to three event
// chips per day, the day's note and open-task counts; the wheel pages months.
import Circle from "lucide-solid/icons/circle";
import FileText from "lucide-solid/icons/file-text";
import { createMemo, For, Index, onCleanup, onMount, Show, type Component } from "solid-js";
import { toDateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { useCalendar } from "./calendar-core";
import { defaultCreateHour, isoWeekNumber, monthGridDays } from "./calendar-dates";
import { eventColor, eventColorTransition, eventText, eventTint, followsTheme } from "./event-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { EventDialog } from "./EventDialog";
import { dayCellLabel } from "./day-label";

/** Weekday headings of the month grid. */
export const MONTH_WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] as const;
/** Chips drawn per day; the rest are counted. */
export const MONTH_CHIPS = 3;

const NO_ENTRIES: readonly EventOccurrence[] = [];

function sameEntries(a: readonly EventOccurrence[], b: readonly EventOccurrence[]): boolean {
  return a.length === b.length && a.every((entry, i) => entry === b[i]);
}

const EventChip: Component<{ entry: EventOccurrence; onOpen: () => void }> = (props) => {
  const theme = useActiveTheme();
  return (
  <button
    type="button"
    data-testid="month-chip"
    class="flex w-full min-w-0 items-center gap-1 rounded px-1 text-left leading-4"
    style={{
      "background-color": eventTint(props.entry.color, "15"),
      color: eventText(props.entry.color, theme(), "15"),
      transition: eventColorTransition(props.entry.color),
    }}
    onClick={(e) => {
      e.stopPropagation();
      props.onOpen();
    }}
  >
    <span
      class="inline-block size-1.5 shrink-0 rounded-full"
      style={{ "background-color": eventColor(props.entry.color), transition: eventColorTransition(props.entry.color) }}
    />
    <span class="min-w-0 flex-1 truncate text-[10px]">{props.entry.title}</span>
    <Show when={props.entry.recurrence}>
      <span class="shrink-0 text-[8px]" aria-label="Repeats">
        ↻
      </span>
    </Show>
  </button>
  );
};

/** The month view of the wide layout. */
export const MonthView: Component = () => {
  const core = useCalendar();
  let box!: HTMLDivElement;
  const days = createMemo(() => monthGridDays(core.selectedDate().getFullYear(), core.selectedDate().getMonth()));
  const rows = createMemo(() => days().length / 7);
  const month = () => core.selectedDate().getMonth();
  const todayKey = toDateKey(new Date());

  onMount(() => {
    const onWheel = (e: WheelEvent) => core.onMonthWheel(e);
    box.addEventListener("wheel", onWheel, { passive: false });
    onCleanup(() => box.removeEventListener("wheel", onWheel));
  });

  return (
    <div ref={box} class="flex h-full min-h-0 flex-col" data-testid="month-view">
      <div class="grid shrink-0 border-b border-qm-border" style={{ "grid-template-columns": "40px repeat(7, minmax(0, 1fr))" }}>
        <div class="py-1.5 text-center text-[10px] text-qm-fg-muted">Wk</div>
        <For each={MONTH_WEEKDAYS}>{(d) => <div class="py-1.5 text-center text-xs font-bold text-qm-accent">{d}</div>}</For>
      </div>
      <div
        class="grid min-h-0 flex-1"
        data-testid="month-grid"
        style={{ "grid-template-columns": "40px repeat(7, minmax(0, 1fr))", "grid-template-rows": `repeat(${rows()}, minmax(0, 1fr))` }}
      >
        <Index each={days()}>
          {(day, i) => {
            // Cells stay from page to page and take their new day in place.
            const key = createMemo(() => toDateKey(day()));
            const inMonth = () => day().getMonth() === month();
            const isToday = () => key() === todayKey;
            const entries = () => core.eventsByDate().get(key()) ?? NO_ENTRIES;
            // The chips drawn; the others are only counted.
            const shown = createMemo(() => entries().slice(0, MONTH_CHIPS), NO_ENTRIES, { equals: sameEntries });
            const hiddenCount = () => Math.max(0, entries().length - MONTH_CHIPS);
            const noteCount = () => core.noteCounts().get(key()) ?? 0;
            const openTasks = () => {
              let open = 0;
              for (const t of core.tasksByDate().get(key()) ?? []) if (!t.completed) open++;
              return open;
            };
            return (
              <>
                <Show when={i % 7 === 0}>
                  <div class="border-b border-r border-qm-border bg-qm-bg-secondary pt-1 text-center text-[10px] text-qm-fg-muted" data-testid="week-number">
                    {isoWeekNumber(day())}
                  </div>
                </Show>
                {/* The cell opens its day on a click anywhere; the keyboard and the reader use its day button. */}
                <div
                  data-testid="month-day"
                  data-date={key()}
                  class="group flex min-h-0 cursor-pointer flex-col gap-0.5 overflow-hidden border-b border-r border-qm-border p-1.5 text-left"
                  classList={{
                    "bg-qm-accent-subtle": isToday(),
                    "bg-qm-bg-secondary": !isToday() && !inMonth(),
                    "hover:bg-qm-bg-tertiary": !isToday(),
                  }}
                  onClick={() => core.openDay(day())}
                >
                  <div class="flex min-w-0 flex-col gap-0.5">
                    <div class="flex items-center justify-between">
                      <button
                        type="button"
                        class="inline-flex size-6 items-center justify-center rounded-full text-xs"
                        classList={{
                          "bg-qm-accent text-qm-on-accent": isToday(),
                          "text-qm-fg-primary": !isToday() && inMonth(),
                          // Days of the months beside it: set back by a lighter shade, not by fading what they hold.
                          "text-qm-fg-muted": !isToday() && !inMonth(),
                        }}
                        aria-label={dayCellLabel(day(), { events: entries().length, notes: noteCount(), tasks: openTasks() })}
                        aria-current={isToday() ? "date" : undefined}
                        data-testid="month-day-button"
                        onClick={(e) => {
                          e.stopPropagation();
                          core.openDay(day());
                        }}
                      >
                        {day().getDate()}
                      </button>
                      <button
                        type="button"
                        aria-label="New event"
                        class="invisible inline-flex size-5 items-center justify-center rounded-full text-sm text-qm-fg-muted hover:bg-qm-bg-primary hover:text-qm-accent group-focus-within:visible group-hover:visible"
                        onClick={(e) => {
                          e.stopPropagation();
                          core.openCreateForm(key(), defaultCreateHour(day()));
                          core.setMonthModalOpen(true);
                        }}
                      >
                        +
                      </button>
                    </div>
                    <Index each={shown()}>
                      {(entry) => {
                        const chip = () => (
                          <EventChip
                            entry={entry()}
                            onOpen={() => {
                              core.openEditForm(entry());
                              core.setMonthModalOpen(true);
                            }}
                          />
                        );
                        // A chip that comes to take the theme's colour is made anew: kept, it would
                        // fade from the colour of the event it showed before.
                        return (
                          <Show when={followsTheme(entry().color)} fallback={chip()}>
                            {chip()}
                          </Show>
                        );
                      }}
                    </Index>
                    <Show when={noteCount() > 0 || openTasks() > 0}>
                      <div class="flex items-center gap-2 text-[10px]">
                        <Show when={noteCount() > 0}>
                          <span class="inline-flex items-center gap-0.5 text-qm-info" data-testid="note-count">
                            <FileText size={10} />
                            {noteCount()}
                          </span>
                        </Show>
                        <Show when={openTasks() > 0}>
                          <span class="inline-flex items-center gap-0.5 text-qm-accent" data-testid="task-count">
                            <Circle size={10} />
                            {openTasks()}
                          </span>
                        </Show>
                      </div>
                    </Show>
                    <Show when={hiddenCount() > 0}>
                      <span class="text-[9px] text-qm-fg-muted">+{hiddenCount()} more</span>
                    </Show>
                  </div>
                </div>
              </>
            );
          }}
        </Index>
      </div>
      <EventDialog />
    </div>
  );
};
