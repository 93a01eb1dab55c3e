// The calendar at /calendar: the wide layout's header over the month, week or
// day view, or the compact layout in a narrow window.
import CalendarIcon from "lucide-solid/icons/calendar";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import ChevronRight from "lucide-solid/icons/chevron-right";
import { For, Match, Show, Switch, type Component } from "solid-js";
import { Select } from "../../components/select/Select";
import { CalendarCoreProvider, createCalendarCore, useCalendar } from "./calendar-core";
import { defaultCreateHour, type CalendarViewMode } from "./calendar-dates";
import { LongDayTitle } from "../../components/day-title/LongDayTitle";
import { CompactCalendar } from "./CompactCalendar";
import { EventDialog } from "./EventDialog";
import { DayView } from "./DayView";
import { MonthView } from "./MonthView";
import { WeekView } from "./WeekView";

const VIEW_BUTTONS: readonly { mode: CalendarViewMode; label: string }[] = [
  { mode: "month", label: "Month" },
  { mode: "week", label: "Week" },
  { mode: "day", label: "Day" },
];

const CalendarHeader: Component = () => {
  const core = useCalendar();
  const monthTitle = () => core.selectedDate().toLocaleDateString(undefined, { month: "long", year: "numeric" });
  return (
    <header class="flex h-12 shrink-0 items-center gap-1.5 border-b border-qm-border px-3">
      <span class="text-qm-accent">
        <CalendarIcon size={18} />
      </span>
      <button type="button" aria-label="Previous" class="rounded p-1 text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={() => core.stepView(-1)}>
        <ChevronLeft size={16} />
      </button>
      {/* The day's long date changes width from day to day: a set width keeps the arrows where the pointer is. */}
      <h1
        class="flex min-w-40 justify-center text-center text-sm font-semibold text-qm-fg-primary"
        classList={{ "w-64": core.viewMode() === "day" }}
        data-testid="calendar-title"
      >
        <Show when={core.viewMode() === "day"} fallback={<span class="truncate">{monthTitle()}</span>}>
          <LongDayTitle date={core.selectedDate()} testId="calendar-title-weekday" />
        </Show>
      </h1>
      <button type="button" aria-label="Next" class="rounded p-1 text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={() => core.stepView(1)}>
        <ChevronRight size={16} />
      </button>
      <button
        type="button"
        class="rounded-md bg-qm-accent-subtle px-2.5 py-1 text-xs font-medium text-qm-accent hover:bg-qm-accent hover:text-qm-on-accent"
        onClick={core.goToday}
      >
        Today
      </button>
      <span class="flex-1" />
      <div class="min-w-0 overflow-hidden" data-testid="calendar-timezone">
        <Select
          value={core.settings().timezone}
          options={core.timezoneOptions}
          onChange={core.chooseTimezone}
          size="xs"
          width="auto"
          searchable
          minDropdownWidth={260}
          dropdownAlign="right"
        />
      </div>
      <div class="inline-flex shrink-0 overflow-hidden rounded-md border border-qm-border" role="group" aria-label="View">
        <For each={VIEW_BUTTONS}>
          {(b) => (
            <button
              type="button"
              aria-pressed={core.viewMode() === b.mode}
              class="px-2.5 py-1 text-xs font-medium"
              classList={{
                "bg-qm-accent text-qm-on-accent": core.viewMode() === b.mode,
                "text-qm-fg-secondary hover:bg-qm-bg-tertiary": core.viewMode() !== b.mode,
              }}
              onClick={() => core.setViewMode(b.mode)}
            >
              {b.label}
            </button>
          )}
        </For>
      </div>
    </header>
  );
};

/** The routed calendar view. */
const Calendar: Component = () => {
  const core = createCalendarCore();
  return (
    <CalendarCoreProvider value={core}>
      <Show
        when={!core.isCompact()}
        fallback={
          <>
            <CompactCalendar
              viewMode={core.viewMode}
              setViewMode={core.setViewMode}
              selectedDate={core.selectedDate}
              setSelectedDate={core.setSelectedDate}
              eventsByDate={core.eventsByDate}
              notesByDate={core.notesByDate}
              noteCounts={core.noteCounts}
              onAgendaDayChange={core.setAgendaDay}
              tasksByDate={core.tasksByDate}
              onOpenDay={core.openDay}
              onCreateEvent={core.createInDialog}
              defaultCreateHour={(d) => defaultCreateHour(d)}
              onEditEvent={core.editInDialog}
              formatHour={core.formatHour}
              goToday={core.goToday}
            />
            <EventDialog />
          </>
        }
      >
        <div class="flex h-full min-h-0 flex-col" data-testid="calendar">
          <CalendarHeader />
          <div class="relative min-h-0 flex-1">
            <Switch>
              <Match when={core.viewMode() === "month"}>
                <MonthView />
              </Match>
              <Match when={core.viewMode() === "week"}>
                <WeekView />
              </Match>
              <Match when={core.viewMode() === "day"}>
                <DayView />
              </Match>
            </Switch>
          </div>
        </div>
      </Show>
    </CalendarCoreProvider>
  );
};

export default Calendar;
