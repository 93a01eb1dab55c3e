// The calendar of a narrow window, made for touch: a month of dotted day cells
// over the agenda of the tapped day, or a week strip over a one-day timeline.
// Swipes page months (month mode) or days (timeline).
import { createEffect, createMemo, createSignal, For, on, onCleanup, onMount, Show, type Accessor, type Component } from "solid-js";
import type { Note, Task } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { toDateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { blockGeometry, COMPACT_HOUR_HEIGHT, COMPACT_MIN_BLOCK_HEIGHT, drawsOnDay } from "./block-geometry";
import { addDays, compactMonthDays, formatEventTime, stepMonth, weekDays, type CalendarViewMode } from "./calendar-dates";
import type { DayIndex } from "./day-index";
import type { DayLookup } from "./event-days";
import { DEFAULT_EVENT_COLOR, eventColor, eventText, eventTint } from "./event-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { swipeDirection, type TouchPoint } from "./gestures";
import { dayCellLabel } from "./day-label";

/** Dot colour of a day with notes. */
export const NOTES_DOT = "var(--qm-accent-primary)";
/** Dot colour of a day with open tasks. */
export const OPEN_TASKS_DOT = "#f59e0b";
const GUTTER = 56;
const MINUTE_TICK_MS = 60_000;
const SCROLL_DELAY_MS = 100;

/** Properties of `CompactCalendar`, all given by the calendar's core. */
export interface CompactCalendarProps {
  viewMode: Accessor<CalendarViewMode>;
  setViewMode: (mode: CalendarViewMode) => void;
  selectedDate: Accessor<Date>;
  setSelectedDate: (date: Date) => void;
  eventsByDate: Accessor<DayLookup<EventOccurrence>>;
  /** The notes of the days that list them (the agenda's day). */
  notesByDate: Accessor<DayIndex<Note>>;
  /** How many notes each day has, for the month's dots. */
  noteCounts: Accessor<ReadonlyMap<DateKey, number>>;
  /** Told the agenda's day whenever it changes, and none when the layout goes. */
  onAgendaDayChange: (day: DateKey | null) => void;
  tasksByDate: Accessor<DayIndex<Task>>;
  onOpenDay: (date: Date) => void;
  /** Starts a new event on that day at that hour (the form opens in the dialog). */
  onCreateEvent: (date: Date, hour: number) => void;
  /** The hour "+ Event" starts a day's new event at. */
  defaultCreateHour: (date: Date) => number;
  /** Opens an event in the dialog. */
  onEditEvent: (event: EventOccurrence) => void;
  formatHour: (hour: number) => string;
  goToday: () => void;
}

/** The day dots: the first two events' colours, then notes, then open tasks; at most three. */
export function dayDots(events: readonly EventOccurrence[], notes: number, openTasks: number): string[] {
  const dots: string[] = [];
  if (events.length > 0) dots.push(events[0].color || DEFAULT_EVENT_COLOR);
  if (events.length > 1) dots.push(events[1].color || DEFAULT_EVENT_COLOR);
  if (notes > 0) dots.push(NOTES_DOT);
  if (openTasks > 0) dots.push(OPEN_TASKS_DOT);
  return dots.slice(0, 3);
}

function minuteOfDay(d: Date): number {
  return d.getHours() * 60 + d.getMinutes();
}

/** The compact layout. */
export const CompactCalendar: Component<CompactCalendarProps> = (props) => {
  const [agendaDay, setAgendaDay] = createSignal<DateKey | null>(null);
  createEffect(() => props.onAgendaDayChange(agendaDay()));
  onCleanup(() => props.onAgendaDayChange(null));
  const [minute, setMinute] = createSignal(minuteOfDay(new Date()));
  const todayKey = () => toDateKey(new Date());
  let touchStart: TouchPoint | null = null;
  let timeline: HTMLDivElement | undefined;

  onMount(() => {
    const timer = setInterval(() => setMinute(minuteOfDay(new Date())), MINUTE_TICK_MS);
    onCleanup(() => clearInterval(timer));
  });

  const isMonth = () => props.viewMode() === "month";
  const onTouchStart = (e: TouchEvent) => {
    const t = e.touches[0];
    if (t) touchStart = { x: t.clientX, y: t.clientY, t: Date.now() };
  };
  const onTouchEnd = (e: TouchEvent) => {
    const t = e.changedTouches[0];
    if (!t || !touchStart) return;
    const direction = swipeDirection(touchStart, { x: t.clientX, y: t.clientY, t: Date.now() });
    touchStart = null;
    if (direction === 0) return;
    if (isMonth()) {
      props.setSelectedDate(stepMonth(props.selectedDate(), direction));
      setAgendaDay(null);
    } else {
      props.setSelectedDate(addDays(props.selectedDate(), direction));
    }
  };

  const title = () =>
    isMonth()
      ? props.selectedDate().toLocaleDateString(undefined, { month: "long", year: "numeric" })
      : props.selectedDate().toLocaleDateString(undefined, { weekday: "long", month: "short", day: "numeric" });

  // The timeline opens near the current hour, whatever day is shown.
  createEffect(
    on([() => toDateKey(props.selectedDate()), isMonth], ([, month]) => {
      if (month) return;
      const timer = setTimeout(() => {
        if (!timeline) return;
        const top = Math.max(0, new Date().getHours() * COMPACT_HOUR_HEIGHT - timeline.clientHeight / 3);
        timeline.scrollTo({ top, behavior: "smooth" });
      }, SCROLL_DELAY_MS);
      onCleanup(() => clearTimeout(timer));
    }),
  );

  return (
    <div class="flex h-full min-h-0 flex-col" data-testid="compact-calendar">
      <header class="flex items-center gap-2 px-4 py-3">
        <h1 class="min-w-0 flex-1 truncate text-lg font-bold text-qm-fg-primary" data-testid="compact-title">
          {title()}
        </h1>
        <button type="button" class="rounded-md bg-qm-accent-subtle px-2 py-1 text-[11px] font-medium text-qm-accent" onClick={() => props.goToday()}>
          Today
        </button>
        <div class="inline-flex overflow-hidden rounded-md border border-qm-border text-[11px] font-medium">
          <button
            type="button"
            aria-label="Month"
            aria-pressed={isMonth()}
            class="px-2.5 py-1"
            classList={{ "bg-qm-accent text-qm-on-accent": isMonth(), "text-qm-fg-secondary": !isMonth() }}
            onClick={() => props.setViewMode("month")}
          >
            M
          </button>
          <button
            type="button"
            aria-label="Week"
            aria-pressed={!isMonth()}
            class="px-2.5 py-1"
            classList={{ "bg-qm-accent text-qm-on-accent": !isMonth(), "text-qm-fg-secondary": isMonth() }}
            onClick={() => props.setViewMode("week")}
          >
            W
          </button>
        </div>
      </header>
      <Show
        when={isMonth()}
        fallback={
          <TimelineMode {...props} minute={minute()} setTimeline={(el) => (timeline = el)} onTouchStart={onTouchStart} onTouchEnd={onTouchEnd} todayKey={todayKey()} />
        }
      >
        <MonthMode {...props} agendaDay={agendaDay()} setAgendaDay={setAgendaDay} onTouchStart={onTouchStart} onTouchEnd={onTouchEnd} todayKey={todayKey()} />
      </Show>
    </div>
  );
};

interface ModeProps extends CompactCalendarProps {
  onTouchStart: (e: TouchEvent) => void;
  onTouchEnd: (e: TouchEvent) => void;
  todayKey: DateKey;
}

const MonthMode: Component<ModeProps & { agendaDay: DateKey | null; setAgendaDay: (k: DateKey | null) => void }> = (props) => {
  const days = createMemo(() => compactMonthDays(props.selectedDate().getFullYear(), props.selectedDate().getMonth()));
  const month = () => props.selectedDate().getMonth();
  return (
    <>
      <div class="flex min-h-0 flex-1 flex-col px-2" onTouchStart={(e) => props.onTouchStart(e)} onTouchEnd={(e) => props.onTouchEnd(e)} data-testid="compact-month">
        <div class="grid grid-cols-7 pb-1 text-center text-[11px] font-semibold text-qm-fg-muted">
          <For each={["M", "T", "W", "T", "F", "S", "S"]}>{(d) => <span>{d}</span>}</For>
        </div>
        <div class="grid min-h-0 flex-1 grid-cols-7 grid-rows-6">
          <For each={days()}>
            {(day) => {
              const key = toDateKey(day);
              const selected = () => props.agendaDay === key;
              const today = () => props.todayKey === key;
              const events = () => props.eventsByDate().get(key) ?? [];
              const notes = () => props.noteCounts().get(key) ?? 0;
              const openTasks = () => (props.tasksByDate().get(key) ?? []).filter((t) => !t.completed).length;
              const dots = () => dayDots(events(), notes(), openTasks());
              return (
                <button
                  type="button"
                  aria-label={dayCellLabel(day, { events: events().length, notes: notes(), tasks: openTasks() })}
                  aria-current={today() ? "date" : undefined}
                  aria-pressed={selected()}
                  data-testid="compact-day"
                  data-date={key}
                  class="flex flex-col items-center justify-start gap-0.5 pt-1"

                  onClick={() => (selected() ? props.onOpenDay(day) : props.setAgendaDay(key))}
                >
                  <span
                    class="inline-flex size-8 items-center justify-center rounded-full text-sm font-medium"
                    classList={{
                      "bg-qm-accent text-qm-on-accent": selected() || today(),
                      "font-bold": today() && !selected(),
                      "ring-2 ring-qm-accent ring-offset-1": selected() && today(),
                      "text-qm-fg-primary": !selected() && !today() && day.getMonth() === month(),
                      // Days of the months beside it: a lighter shade that still reads.
                      "text-qm-fg-muted": !selected() && !today() && day.getMonth() !== month(),
                    }}
                  >
                    {day.getDate()}
                  </span>
                  <span class="flex h-1 gap-0.5">
                    <For each={dots()}>
                      {(color) => (
                        <span
                          class="inline-block size-1 rounded-full"
                          classList={{ "opacity-35": day.getMonth() !== month() && !selected() }}
                          data-testid="compact-dot"
                          style={{ "background-color": selected() ? "rgb(255 255 255 / 0.7)" : color }}
                        />
                      )}
                    </For>
                  </span>
                </button>
              );
            }}
          </For>
        </div>
      </div>
      <Show when={props.agendaDay}>{(key) => <Agenda {...props} dayKey={key()} />}</Show>
    </>
  );
};

const Agenda: Component<ModeProps & { dayKey: DateKey }> = (props) => {
  const day = () => new Date(`${props.dayKey}T00:00:00`);
  const events = () => props.eventsByDate().get(props.dayKey) ?? [];
  const notes = () => props.notesByDate().get(props.dayKey) ?? [];
  const tasks = () => props.tasksByDate().get(props.dayKey) ?? [];
  // The bottom padding keeps the head's "+ Event" clear of the floating timer.
  return (
    <div class="max-h-[40vh] shrink-0 overflow-y-auto border-t border-qm-border bg-qm-bg-secondary px-4 pt-3 pb-14" data-testid="compact-agenda">
      <div class="mb-2 flex items-center justify-between">
        <span class="text-[13px] font-semibold text-qm-fg-primary">
          {day().toLocaleDateString(undefined, { weekday: "long", month: "long", day: "numeric" })}
        </span>
        <button type="button" class="text-[11px] font-medium text-qm-accent" onClick={() => props.onCreateEvent(day(), props.defaultCreateHour(day()))}>
          + Event
        </button>
      </div>
      <div class="flex flex-col gap-2">
        <For each={events()}>
          {(entry) => (
            <button type="button" class="flex items-center gap-2 text-left" data-testid="agenda-event" onClick={() => props.onEditEvent(entry)}>
              <span class="inline-block h-8 w-1 shrink-0 rounded" style={{ "background-color": eventColor(entry.color) }} />
              <span class="min-w-0">
                <span class="block truncate text-[13px] font-medium text-qm-fg-primary">{entry.title}</span>
                <span class="block text-[11px] text-qm-fg-muted">{entry.allDay ? "All day" : formatEventTime(entry.startTime)}</span>
              </span>
            </button>
          )}
        </For>
        <For each={notes()}>
          {(note) => (
            <div class="flex items-center gap-2">
              <span class="inline-block h-8 w-1 shrink-0 rounded bg-qm-accent" />
              <span class="min-w-0">
                <span class="block truncate text-[13px] font-medium text-qm-fg-primary">{note.title || "Untitled"}</span>
                <span class="block text-[11px] text-qm-fg-muted">Note</span>
              </span>
            </div>
          )}
        </For>
        <For each={tasks()}>
          {(task) => (
            <div class="flex items-center gap-2">
              <span
                class="inline-block size-4 shrink-0 rounded-full border-2"
                style={task.completed ? { "background-color": "rgb(52 211 153)", "border-color": "rgb(52 211 153)" } : { "border-color": "var(--qm-fg-muted)" }}
              />
              <span class="truncate text-[13px]" classList={{ "line-through text-qm-fg-muted": task.completed, "text-qm-fg-primary": !task.completed }}>
                {task.title}
              </span>
            </div>
          )}
        </For>
        <Show when={events().length + notes().length + tasks().length === 0}>
          <p class="text-center text-xs text-qm-fg-muted">Nothing scheduled</p>
        </Show>
      </div>
    </div>
  );
};

const TimelineMode: Component<ModeProps & { minute: number; setTimeline: (el: HTMLDivElement) => void }> = (props) => {
  const theme = useActiveTheme();
  const days = createMemo(() => weekDays(props.selectedDate()));
  const key = () => toDateKey(props.selectedDate());
  const blocks = () => (props.eventsByDate().get(key()) ?? []).filter((e) => !e.allDay && drawsOnDay(e.startTime, e.endTime, key()));
  return (
    <>
      <div class="grid grid-cols-7 gap-1 px-2 pb-2">
        <For each={days()}>
          {(day) => {
            const k = toDateKey(day);
            const selected = () => k === key();
            const today = () => k === props.todayKey;
            return (
              <button
                type="button"
                class="flex flex-col items-center gap-0.5"
                aria-label={dayCellLabel(day, { events: props.eventsByDate().get(k)?.length ?? 0, notes: 0, tasks: 0 })}
                aria-current={today() ? "date" : undefined}
                aria-pressed={selected()}
                data-testid="strip-day"
                data-date={k}
                onClick={() => props.setSelectedDate(day)}
              >
                <span class="text-[10px]" classList={{ "text-qm-fg-muted": !selected() }} style={selected() ? { color: "var(--qm-accent-primary)" } : {}}>
                  {day.toLocaleDateString("en-US", { weekday: "short" })}
                </span>
                <span
                  class="inline-flex size-7 items-center justify-center rounded-full text-[13px] font-semibold"
                  classList={{
                    "bg-qm-accent text-qm-on-accent": selected(),
                    "bg-qm-accent-subtle font-bold text-qm-accent": today() && !selected(),
                    "text-qm-fg-primary": !selected() && !today(),
                  }}
                >
                  {day.getDate()}
                </span>
              </button>
            );
          }}
        </For>
      </div>
      <div ref={props.setTimeline} class="min-h-0 flex-1 overflow-y-auto pb-clear-timer" onTouchStart={(e) => props.onTouchStart(e)} onTouchEnd={(e) => props.onTouchEnd(e)} data-testid="compact-timeline">
        <div class="relative" style={{ height: `${24 * COMPACT_HOUR_HEIGHT}px` }}>
          <For each={Array.from({ length: 24 }, (_, h) => h)}>
            {(hour) => (
              <div class="absolute inset-x-0 flex border-t border-qm-border-subtle" style={{ top: `${hour * COMPACT_HOUR_HEIGHT}px`, height: `${COMPACT_HOUR_HEIGHT}px` }}>
                <span class="w-14 shrink-0 pr-2 pt-0.5 text-right text-[10px] text-qm-fg-muted">{props.formatHour(hour)}</span>
                <button
                  type="button"
                  aria-label={`New event at ${props.formatHour(hour)}`}
                  data-testid="timeline-slot"
                  class="flex-1 hover:bg-qm-accent-subtle"
                  onClick={() => {
                    const d = props.selectedDate();
                    props.onCreateEvent(new Date(d.getFullYear(), d.getMonth(), d.getDate(), hour, 0), hour);
                  }}
                />
              </div>
            )}
          </For>
          <For each={blocks()}>
            {(entry) => {
              const g = () => blockGeometry(entry.startTime, entry.endTime, key(), COMPACT_HOUR_HEIGHT, COMPACT_MIN_BLOCK_HEIGHT);
              return (
                <button
                  type="button"
                  data-testid="timeline-block"
                  class="absolute overflow-hidden rounded px-2 py-0.5 text-left"
                  style={{
                    top: `${g().top}px`,
                    height: `${g().height}px`,
                    left: `${GUTTER}px`,
                    right: "8px",
                    "background-color": eventTint(entry.color, "20"),
                    "border-left": `3px solid ${eventColor(entry.color)}`,
                    color: eventText(entry.color, theme(), "20"),
                  }}
                  onClick={() => props.onEditEvent(entry)}
                >
                  <span class="block truncate text-xs font-medium">{entry.title}</span>
                  <Show when={g().height > 30}>
                    <span class="block text-[10px]">
                      {formatEventTime(entry.startTime)} – {formatEventTime(entry.endTime)}
                    </span>
                  </Show>
                </button>
              );
            }}
          </For>
          <Show when={key() === props.todayKey}>
            <div
              class="pointer-events-none absolute right-0"
              data-testid="compact-now-line"
              style={{ top: `${(props.minute / 60) * COMPACT_HOUR_HEIGHT}px`, left: `${GUTTER}px`, height: "2px", "background-color": "rgb(239 68 68)" }}
            >
              <span class="absolute rounded-full" style={{ width: "12px", height: "12px", left: "-6px", top: "-5px", "background-color": "rgb(239 68 68)" }} />
            </div>
          </Show>
        </div>
      </div>
    </>
  );
};
