// The week: seven day columns on a 24-hour grid under a header of day
// headings and an all-day row; a click on the grid opens the creation popover.
import CircleCheck from "lucide-solid/icons/circle-check";
import Circle from "lucide-solid/icons/circle";
import FileText from "lucide-solid/icons/file-text";
import X from "lucide-solid/icons/x";
import { useNavigate } from "@solidjs/router";
import { createMemo, For, Index, Show, type Component } from "solid-js";
import { toDateKey } from "../../core/ids";
import type { EventOccurrence } from "../../core/recurrence";
import { markdownExcerpt } from "../../components/text/excerpt";
import { HOUR_HEIGHT, hourAtOffset, WEEK_MIN_BLOCK_HEIGHT } from "./block-geometry";
import { placeBlocks, rankSeries } from "./block-layout";
import { useCalendar } from "./calendar-core";
import { weekDays } from "./calendar-dates";
import { eventColor, eventText, eventTint } from "./event-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { readableTint } from "../../theme/readable-tint";
import { AllDayToggle, DescriptionField, FormMessages, LocationField, RepeatDetails, RepeatSelect, TagChips, TimeFields, TitleField, SaveAndCancel } from "./form-fields";
import type { BlockDesign } from "./block-layer";
import { BlockLayer, firstGridScroll, GUTTER, HourLines, NowLine, revealAfterShow, scrollOnceAfterMount } from "./TimeGrid";
import { completionLabel } from "../../components/text/row-labels";

const BLOCK_DESIGN: BlockDesign = {
  testId: "week-block",
  class: "px-1 text-[10px]",
  titleClass: "",
  // A block sits 2 px inside its column's sides, past the column's 1 px left line.
  place: { columns: 7, inset: 3, endInset: 2 },
  details: [{ class: "block text-[9px]", shows: (look) => look.rawHeight > 24, text: (look) => look.start }],
};

const COLUMNS = `${GUTTER}px repeat(7, minmax(0, 1fr))`;
/** A note's chip in the all-day row: blue words on a tenth of the blue, in today's column too. */
const NOTE_CHIP_BLUE = "#3b82f6";
const NOTE_CHIP_PLACE = { tint: 0x1a / 255, on: ["bgPrimary", "accentSubtle"] } as const;
const POPOVER_WIDTH = 300;
// Opening the edit form waits for the day view that the click switched to.
const EDIT_AFTER_SWITCH_MS = 50;
const EDIT_AFTER_OPEN_DAY_MS = 100;

function isSpanDay(entry: EventOccurrence, key: string) {
  const first = toDateKey(entry.startTime);
  const last = toDateKey(entry.endTime);
  return { spans: first !== last, first: key === first, last: key === last };
}

const AllDayCell: Component<{ day: Date; today: boolean }> = (props) => {
  const core = useCalendar();
  const theme = useActiveTheme();
  const navigate = useNavigate();
  // The cell stays while the week changes: its day is read anew.
  const key = createMemo(() => toDateKey(props.day));
  const entries = () => core.allDayEventsByDate().get(key()) ?? [];
  const notes = () => core.notesByDate().get(key()) ?? [];
  const tasks = () => core.tasksByDate().get(key()) ?? [];
  const hidden = () => Math.max(0, entries().length - 3) + Math.max(0, notes().length - 2) + Math.max(0, tasks().length - 2);
  return (
    <div class="flex min-h-7 min-w-0 flex-col gap-0.5 border-l border-qm-border py-1" classList={{ "bg-qm-accent-subtle": props.today }} data-testid="week-allday-cell">
      <For each={entries().slice(0, 3)}>
        {(entry) => {
          // The same entry can stay in a cell whose day changed (a span over several weeks).
          const span = () => isSpanDay(entry, key());
          const start = () => !span().spans || span().first;
          const end = () => !span().spans || span().last;
          return (
            <button
              type="button"
              data-testid="week-allday-chip"
              class="truncate text-left text-[9px] font-medium leading-4"
              style={{
                color: eventText(entry.color, theme(), "25"),
                "background-color": eventTint(entry.color, "25"),
                "border-left": start() ? `2px solid ${eventColor(entry.color)}` : undefined,
                "margin-left": start() ? "4px" : "-4px",
                "margin-right": end() ? "4px" : "-4px",
                "padding-left": start() ? "6px" : "4px",
                "border-radius": `${start() ? 4 : 0}px ${end() ? 4 : 0}px ${end() ? 4 : 0}px ${start() ? 4 : 0}px`,
              }}
              onClick={(e) => {
                e.stopPropagation();
                core.openDay(props.day);
                setTimeout(() => core.openEditForm(entry), EDIT_AFTER_OPEN_DAY_MS);
              }}
            >
              {start() ? entry.title : `↳ ${entry.title}`}
            </button>
          );
        }}
      </For>
      <For each={notes().slice(0, 2)}>
        {(note) => (
          <button
            type="button"
            title={note.title || markdownExcerpt(note.content, 80)}
            class="mx-1 flex items-center gap-1 truncate rounded px-1 text-left text-[9px]"
            style={{ color: readableTint(NOTE_CHIP_BLUE, theme(), NOTE_CHIP_PLACE), "background-color": `${NOTE_CHIP_BLUE}1a` }}
            onClick={() => navigate(`/notes/${note.id}`)}
          >
            <FileText size={9} />
            <span class="truncate">{note.title || markdownExcerpt(note.content, 20)}</span>
          </button>
        )}
      </For>
      <For each={tasks().slice(0, 2)}>
        {(task) => (
          <div class="mx-1 flex items-center gap-1 rounded bg-qm-accent-subtle px-1 text-[9px]">
            <button
              type="button"
              aria-label={completionLabel(task.title, task.completed)}
              class={task.completed ? "text-qm-accent" : "text-qm-fg-muted"}
              onClick={() => void core.toggleTaskCompleted(task)}
            >
              {task.completed ? <CircleCheck size={10} /> : <Circle size={10} />}
            </button>
            <span class="truncate" classList={{ "line-through text-qm-fg-muted": task.completed, "text-qm-fg-primary": !task.completed }}>
              {task.title}
            </span>
          </div>
        )}
      </For>
      <Show when={hidden() > 0}>
        <span class="px-1 text-[8px] text-qm-fg-muted">+{hidden()} more</span>
      </Show>
    </div>
  );
};

const CreatePopover: Component<{ index: number }> = (props) => {
  const core = useCalendar();
  let box: HTMLDivElement | undefined;
  revealAfterShow(() => box);
  return (
    <div
      ref={box}
      data-testid="week-popover"
      class="absolute flex flex-col gap-3 rounded-lg border border-qm-accent bg-qm-bg-primary p-4 shadow-lg"
      style={{
        top: `${core.createSlot()!.hour * HOUR_HEIGHT}px`,
        left: `min(calc(${GUTTER}px + ${props.index} * ((100% - ${GUTTER}px) / 7)), calc(100% - ${POPOVER_WIDTH}px))`,
        width: `${POPOVER_WIDTH}px`,
        "z-index": 40,
      }}
      onClick={(e) => e.stopPropagation()}
    >
      <div class="flex items-center justify-between">
        <h3 class="text-xs font-semibold text-qm-fg-primary">New Event</h3>
        <button type="button" aria-label="Close" class="text-qm-fg-muted hover:text-qm-fg-primary" onClick={() => core.closeEventForm()}>
          <X size={14} />
        </button>
      </div>
      <TitleField variant="popover" />
      <div class="flex flex-wrap items-center gap-1.5">
        <AllDayToggle textSize={10} />
        <TimeFields size="xs" icon={12} />
      </div>
      <LocationField icon={14} textSize={11} />
      <DescriptionField rows={2} placeholder="Add description..." textSize={11} />
      <TagChips textSize={10} dot={6} newTag />
      <RepeatSelect variant="popover" />
      <RepeatDetails variant="popover" />
      <FormMessages />
      <SaveAndCancel saveLabel="Create Event" />
    </div>
  );
};

/** The week view of the wide layout. */
export const WeekView: Component = () => {
  const core = useCalendar();
  const reference = new Date();
  const todayKey = toDateKey(reference);
  const days = createMemo(() => weekDays(core.selectedDate()));
  const keys = createMemo(() => days().map(toDateKey));
  const showsToday = () => keys().includes(todayKey);
  const rankOf = createMemo(() => rankSeries(core.events()));
  const blocks = createMemo(() => placeBlocks(keys(), core.timedEventsByDate(), rankOf(), HOUR_HEIGHT, WEEK_MIN_BLOCK_HEIGHT));
  // By the window's counts: the row stays while a new week's notes are being read.
  const hasAllDayRow = () =>
    keys().some((k) => (core.allDayEventsByDate().get(k)?.length ?? 0) + (core.noteCounts().get(k) ?? 0) + (core.tasksByDate().get(k)?.length ?? 0) > 0);
  // A pending creation for a day outside this week stays pending, undrawn.
  const popoverIndex = () => {
    const slot = core.createSlot();
    return slot ? keys().indexOf(slot.date) : -1;
  };
  let scroller!: HTMLDivElement;
  scrollOnceAfterMount(
    () => scroller,
    // eslint-disable-next-line solid/reactivity -- the first scroll position is read once, after mount
    (el) => firstGridScroll(showsToday(), new Date(), el.clientHeight),
  );

  return (
    <div ref={scroller} class="h-full overflow-y-auto overflow-x-hidden pb-clear-timer" data-testid="week-view">
      <div class="sticky top-0 z-50 border-b border-qm-border bg-qm-bg-primary">
        <div class="grid" style={{ "grid-template-columns": COLUMNS }}>
          <div />
          <Index each={days()}>
            {(day) => {
              const today = () => toDateKey(day()) === todayKey;
              return (
                <button
                  type="button"
                  class="flex flex-col items-center gap-0.5 border-l border-qm-border py-1.5"
                  classList={{ "bg-qm-accent-subtle": today() }}
                  onClick={() => core.openDay(day())}
                >
                  <span class="text-[10px] uppercase tracking-wider" classList={{ "font-bold text-qm-accent": today(), "text-qm-fg-muted": !today() }}>
                    {day().toLocaleDateString("en-US", { weekday: "short" })}
                  </span>
                  <span
                    class="inline-flex size-8 items-center justify-center rounded-full text-xl font-semibold"
                    classList={{ "bg-qm-accent text-qm-on-accent": today(), "text-qm-fg-primary": !today() }}
                  >
                    {day().getDate()}
                  </span>
                </button>
              );
            }}
          </Index>
        </div>
        <Show when={hasAllDayRow()}>
          <div class="grid border-t border-qm-border" style={{ "grid-template-columns": COLUMNS }} data-testid="week-allday-row">
            <div />
            <Index each={days()}>{(day) => <AllDayCell day={day()} today={toDateKey(day()) === todayKey} />}</Index>
          </div>
        </Show>
      </div>
      <div class="relative" style={{ height: `${24 * HOUR_HEIGHT}px` }} data-testid="week-grid">
        <HourLines formatHour={core.formatHour} />
        <div class="absolute inset-y-0 right-0 grid" style={{ left: `${GUTTER}px`, "grid-template-columns": "repeat(7, minmax(0, 1fr))" }}>
          <Index each={keys()}>
            {(key) => {
              const today = () => key() === todayKey;
              return (
                <div
                  class="relative border-l border-qm-border"
                  classList={{ "bg-qm-accent-subtle": today() }}
                  data-testid="week-column"
                  data-date={key()}
                  onClick={(e) => {
                    const hour = hourAtOffset(e.clientY - e.currentTarget.getBoundingClientRect().top);
                    if (hour !== null) core.openCreateForm(key(), hour);
                  }}
                >
                  <Show when={today()}>
                    <NowLine moment={reference} left={0} />
                  </Show>
                </div>
              );
            }}
          </Index>
        </div>
        {/* One layer for the week's blocks: a series' block moves to its next day in place
            instead of being made again in another column. Clicks between blocks reach the columns. */}
        <BlockLayer
          design={BLOCK_DESIGN}
          blocks={blocks()}
          editingId={core.editingEvent()?.id}
          class="pointer-events-none absolute inset-y-0 right-0"
          style={{ left: `${GUTTER}px` }}
          onOpen={({ entry, column }) => {
            core.openDay(days()[column]);
            setTimeout(() => core.openEditForm(entry), EDIT_AFTER_SWITCH_MS);
          }}
        />
        <Show when={core.createSlot() && popoverIndex() >= 0}>
          <CreatePopover index={popoverIndex()} />
        </Show>
      </div>
    </div>
  );
};
