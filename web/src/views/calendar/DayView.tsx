// One day on a 24-hour grid with an all-day strip, the inline creation form,
// and the side panel: the edit panel while an event is edited, else the day's summary.
import { createEffect, createMemo, For, on, onCleanup, Show, type Component } from "solid-js";
import MapPin from "lucide-solid/icons/map-pin";
import { toDateKey } from "../../core/ids";
import { DAY_MIN_BLOCK_HEIGHT, HOUR_HEIGHT, hourAtOffset } from "./block-geometry";
import { placeBlocks, rankSeries } from "./block-layout";
import { useCalendar } from "./calendar-core";
import { DaySummary } from "./DaySummary";
import { EditPanel } from "./EditPanel";
import { eventColor, eventText, eventTint } from "./event-colors";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { AllDayToggle, DescriptionField, FormMessages, LocationField, RepeatDetails, RepeatSelect, TagChips, TimeFields, TimezoneField, TitleField, SaveAndCancel } from "./form-fields";
import type { BlockDesign } from "./block-layer";
import { BlockLayer, FIRST_SCROLL_DELAY_MS, firstGridScroll, GUTTER, HourLines, NowLine, revealAfterShow } from "./TimeGrid";

const BLOCK_LEFT = 60;
// The pin of a block's location line, made once and copied into each block that shows one.
const pinIcon = () => (<MapPin size={8} />) as Element;
const BLOCK_DESIGN: BlockDesign = {
  testId: "day-block",
  class: "px-2 py-1",
  titleClass: "text-[11px]",
  place: { left: `${BLOCK_LEFT}px`, right: "8px" },
  details: [
    { class: "block text-[10px]", shows: (look) => look.rawHeight > 28, text: (look) => `${look.start} – ${look.end}` },
    {
      class: "flex items-center gap-1 truncate text-[9px]",
      shows: (look) => look.rawHeight > 48 && !!look.location,
      text: (look) => look.location ?? "",
      icon: pinIcon,
    },
  ],
};

const InlineForm: Component = () => {
  const core = useCalendar();
  let box: HTMLDivElement | undefined;
  revealAfterShow(() => box);
  return (
    <div
      ref={box}
      data-testid="day-inline-form"
      class="absolute flex flex-col gap-2.5 rounded-lg border border-qm-accent bg-qm-bg-primary p-3 shadow-md"
      style={{ top: `${core.createSlot()!.hour * HOUR_HEIGHT}px`, left: `${BLOCK_LEFT}px`, right: "8px", "z-index": 30 }}
      onClick={(e) => e.stopPropagation()}
    >
      <TitleField variant="inline" />
      <div class="flex flex-wrap items-center gap-1.5">
        <AllDayToggle textSize={10} />
        <TimeFields size="xs" icon={12} />
      </div>
      <LocationField icon={12} textSize={11} />
      <DescriptionField rows={2} placeholder="Add description..." textSize={11} />
      <TagChips textSize={10} dot={6} newTag />
      <div class="grid grid-cols-2 gap-2">
        <RepeatSelect variant="inline" />
        <TimezoneField size="xs" minWidth={220} />
      </div>
      <RepeatDetails variant="inline" />
      <FormMessages />
      <SaveAndCancel saveLabel="Create" />
    </div>
  );
};

/**
 * The day view of the wide layout. Each selected day starts it afresh (its
 * scroll and its now-line's moment), while its blocks and cards stay and
 * take the new day's entries in place.
 */
export const DayView: Component = () => {
  const core = useCalendar();
  const theme = useActiveTheme();
  const key = () => core.selectedKey();
  // The moment the view was made for this day: the now-line's reference.
  const reference = createMemo(on(key, () => new Date()));
  const isToday = () => key() === toDateKey(reference());
  const allDay = createMemo(() => core.allDayEventsByDate().get(key()) ?? []);
  const rankOf = createMemo(() => rankSeries(core.events()));
  const blocks = createMemo(() => placeBlocks([key()], core.timedEventsByDate(), rankOf(), HOUR_HEIGHT, DAY_MIN_BLOCK_HEIGHT));
  let scroller!: HTMLDivElement;
  createEffect(
    on(key, () => {
      const timer = setTimeout(() => {
        scroller.scrollTop = firstGridScroll(isToday(), new Date(), scroller.clientHeight);
      }, FIRST_SCROLL_DELAY_MS);
      onCleanup(() => clearTimeout(timer));
    }),
  );

  return (
    <div class="flex h-full min-h-0" data-testid="day-view" data-date={key()}>
      <div class="flex min-w-0 flex-1 flex-col border-r border-qm-border">
        <Show when={allDay().length > 0}>
          <div class="border-b border-qm-border bg-qm-bg-secondary py-1.5" style={{ "padding-left": `${GUTTER}px` }} data-testid="day-allday-strip">
            <div class="text-[9px] font-semibold uppercase tracking-wider text-qm-fg-muted">All Day</div>
            <div class="mt-1 flex flex-wrap gap-1">
              <For each={allDay()}>
                {(entry) => (
                  <button
                    type="button"
                    class="max-w-[200px] truncate rounded px-1.5 py-0.5 text-left text-[11px] font-medium"
                    style={{ color: eventText(entry.color, theme(), "20"), "background-color": eventTint(entry.color, "20"), "border-left": `3px solid ${eventColor(entry.color)}` }}
                    onClick={() => core.openEditForm(entry)}
                  >
                    {toDateKey(entry.startTime) === key() ? entry.title : `↳ ${entry.title}`}
                  </button>
                )}
              </For>
            </div>
          </div>
        </Show>
        <div ref={scroller} class="min-h-0 flex-1 overflow-y-auto overflow-x-hidden">
          <div class="relative" style={{ height: `${24 * HOUR_HEIGHT}px` }} data-testid="day-grid">
            <HourLines formatHour={core.formatHour} />
            <div
              class="absolute inset-y-0 right-0 border-l border-qm-border"
              classList={{ "bg-qm-accent-subtle": isToday() }}
              style={{ left: `${GUTTER}px` }}
              data-testid="day-column"
              onClick={(e) => {
                const hour = hourAtOffset(e.clientY - e.currentTarget.getBoundingClientRect().top);
                if (hour !== null) core.openCreateForm(key(), hour);
              }}
            />
            <BlockLayer
              design={BLOCK_DESIGN}
              blocks={blocks()}
              editingId={core.editingEvent()?.id}
              class="pointer-events-none absolute inset-0"
              onOpen={(block) => core.openEditForm(block.entry)}
            />
            <Show when={core.createSlot()?.date === key()}>
              <InlineForm />
            </Show>
            <Show when={isToday()}>
              <NowLine moment={reference()} left={50} />
            </Show>
          </div>
        </div>
      </div>
      <aside class="w-80 shrink-0 overflow-y-auto bg-qm-bg-secondary" data-testid="day-side-panel">
        <Show when={core.editingEvent()} fallback={<DaySummary dayKey={key()} isToday={isToday()} />}>
          <EditPanel />
        </Show>
      </aside>
    </div>
  );
};
