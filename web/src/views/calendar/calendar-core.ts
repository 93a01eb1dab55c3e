// The calendar's state: view mode and day (mirrored into the page state and
// the address), settings, the loaded records and their day indexes, paging,
// and the one event form with its save and delete.
import { useLocation, useNavigate } from "@solidjs/router";
import { batch, createContext, createEffect, createMemo, createSignal, on, onCleanup, useContext } from "solid-js";
import { createStore, reconcile } from "solid-js/store";
import { confirmDestructive } from "../../host/confirm";
import { onWindowEvent } from "../../core/events";
import { createNarrowWindow } from "../../app/layout";
import { usePageState } from "../../app/page-state";
import { getTimezoneOptions } from "../../components/select/timezones";
import { useActivityLogger } from "../../core/activity-logger";
import type { CalendarEvent, EventPatch, Note, Tag, Task } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { toDateKey } from "../../core/ids";
import { localDaySpan } from "../../core/calendar-reads";
import type { EventOccurrence } from "../../core/recurrence";
import { loadSettings, STORAGE_KEY_SETTINGS, SETTINGS_CHANGED_EVENT, type AppSettings } from "../../core/settings";
import { reportFailure } from "../../core/report-failure";
import { getPersonalTag, useStore } from "../../core/store-context";
import { whenStoreReady } from "../../core/store-ready";
import { whenIdle } from "../../core/when-idle";
import {
  expansionWindow,
  formatHour as hourLabel,
  isViewMode,
  parseDateParam,
  stepMonth as stepMonthDate,
  addDays,
  weekDays,
  type CalendarViewMode,
} from "./calendar-dates";
import { indexNotesByDate, indexTasksByDate, seriesIdOf } from "./day-index";
import { createDayFilter, EventDays } from "./event-days";
import { eventColorFromTags as colorFromTags } from "./event-colors";
import {
  correctedEnd,
  formMinutes,
  createFormValues,
  editFormValues,
  formToEventValues,
  initialEventForm,
  seriesPatchFromOccurrence,
  toEventInput,
  type EventForm,
} from "./event-form";
import { wheelStep, type WheelGate } from "./gestures";

/** A pending creation: the day and hour it was started at. */
export interface CreateSlot {
  date: DateKey;
  hour: number;
}

/** Shown in the form when a save failed. */
export const SAVE_FAILED = "The event could not be saved. Try again.";
/** Shown when a delete failed. */
export const DELETE_FAILED = "The event could not be deleted. Try again.";

/** The days from `first` to `last`, both included. */
interface DaySpan {
  first: DateKey;
  last: DateKey;
}

const sameSpan = (a: DaySpan | null, b: DaySpan | null) => a?.first === b?.first && a?.last === b?.last;

function firstParam(search: string, name: string): string | null {
  return new URLSearchParams(search).get(name);
}

/** Creates the calendar's state; call once from the routed view. */
export function createCalendarCore() {
  const store = useStore();
  const logger = useActivityLogger();
  const [pageState, pageSetters] = usePageState();
  const location = useLocation();
  const navigate = useNavigate();

  // Start: the address wins over the page state.
  const startView = firstParam(location.search, "view");
  const startDate = firstParam(location.search, "date");
  const [viewMode, setViewModeSignal] = createSignal<CalendarViewMode>(
    startView !== null ? (isViewMode(startView) ? startView : "month") : pageState.calendar.viewMode,
  );
  const [selectedDate, setSelectedDateSignal] = createSignal<Date>(
    parseDateParam(startDate !== null ? startDate : pageState.calendar.selectedDate),
  );
  const [settings, setSettings] = createSignal<AppSettings>(loadSettings());
  onWindowEvent("qm:settings-changed", (detail) => {
    if (detail && typeof detail === "object") setSettings(detail as AppSettings);
  });
  const isCompact = createNarrowWindow();
  const timezoneOptions = getTimezoneOptions();

  // The notes of the days that list them; the month grid shows only counts (`noteCounts`).
  const [notes, setNotes] = createSignal<Note[]>([]);
  const [noteCounts, setNoteCounts] = createSignal<ReadonlyMap<DateKey, number>>(new Map());
  const [tasks, setTasks] = createSignal<Task[]>([]);
  const [events, setEvents] = createSignal<CalendarEvent[]>([]);
  const [tags, setTags] = createSignal<Tag[]>([]);

  const setViewMode = (mode: CalendarViewMode) => {
    setViewModeSignal(mode);
    pageSetters.setCalendar({ viewMode: mode });
  };
  const setSelectedDate = (date: Date) => {
    setSelectedDateSignal(date);
    pageSetters.setCalendar({ selectedDate: toDateKey(date) });
  };
  const openDay = (date: Date) =>
    batch(() => {
      setSelectedDate(date);
      setViewMode("day");
    });

  // Address. The state writes itself into `date` and `view`; a change of the
  // address (Back, Forward, a link) moves the state. An address that lacks a
  // parameter or holds one that means nothing is corrected in place.
  const selectedKey = createMemo(() => toDateKey(selectedDate()));
  const addressMeaning = (search: string) => {
    const view = firstParam(search, "view");
    const date = firstParam(search, "date");
    return {
      view: view === null ? null : isViewMode(view) ? view : "month",
      date: date === null ? null : parseDateParam(date),
      raw: { view, date },
    };
  };
  const writeAddress = (replace: boolean) => {
    const params = new URLSearchParams(location.search);
    params.set("date", selectedKey());
    params.set("view", viewMode());
    navigate(`${location.pathname}?${params.toString()}`, { replace, scroll: false });
  };
  // The router keeps this view a moment after leaving for another route: only its own address counts.
  const ownPath = location.pathname;
  const onOwnPath = () => location.pathname === ownPath;
  createEffect(
    on(
      () => location.search,
      (search) => {
        if (!onOwnPath()) return;
        const meaning = addressMeaning(search);
        batch(() => {
          if (meaning.view !== null && meaning.view !== viewMode()) setViewMode(meaning.view);
          if (meaning.date !== null && toDateKey(meaning.date) !== selectedKey()) setSelectedDate(meaning.date);
        });
        if (meaning.raw.view !== viewMode() || meaning.raw.date !== selectedKey()) writeAddress(true);
      },
    ),
  );
  createEffect(
    on([selectedKey, viewMode], ([key, mode]) => {
      if (!onOwnPath()) return;
      const meaning = addressMeaning(location.search);
      const sameView = meaning.view === null || meaning.view === mode;
      const sameDate = meaning.date === null || toDateKey(meaning.date) === key;
      if (!sameView || !sameDate) writeAddress(false);
    }),
  );

  // Loading: events and tags whole once the store is ready (a series begun long
  // before the window still has occurrences in it).
  createEffect(
    on(store.ready, async (ready) => {
      if (!ready) return;
      const provider = store.provider();
      try {
        const [e, g] = await Promise.all([provider.getEvents(), provider.getTags()]);
        batch(() => {
          setEvents(e);
          setTags(g);
        });
      } catch (error) {
        reportFailure("Loading the calendar", error, { notice: false });
      }
    }),
  );

  // The window moves only with the selected month; its notes are counted and
  // its tasks read for its days alone, again each time it moves.
  const windowMonth = createMemo(() => `${selectedDate().getFullYear()}-${selectedDate().getMonth()}`);
  const window_ = createMemo(on(windowMonth, () => expansionWindow(selectedDate())));
  let windowRequest = 0;
  let windowAnswered = 0;
  const loadWindow = async () => {
    const request = ++windowRequest;
    const first = toDateKey(window_().start);
    const last = toDateKey(window_().end);
    const { start, end } = localDaySpan(first, last);
    const provider = store.provider();
    try {
      const [n, t] = await Promise.all([provider.countNotesOnDays(first, last), provider.getTasksDueBetween(start, new Date(end.getTime() - 1))]);
      // A reply for a window left meanwhile would put other days' records over the current ones.
      if (request !== windowRequest) return;
      batch(() => {
        setNoteCounts(n);
        setTasks(t);
      });
    } catch (error) {
      reportFailure("Loading the calendar", error, { notice: false });
    } finally {
      if (request === windowRequest) windowAnswered = request;
    }
  };
  createEffect(
    on([store.ready, window_], ([ready]) => {
      if (ready) void loadWindow();
    }),
  );

  // Whole notes only for the days shown with their notes: the day view's summary, the week's
  // all-day row, the compact layout's agenda (which that layout reports).
  const [agendaDay, setAgendaDay] = createSignal<DateKey | null>(null);
  const listedDays = createMemo<DaySpan | null>(
    () => {
      const mode = viewMode();
      if (mode === "day") return { first: selectedKey(), last: selectedKey() };
      if (mode === "week") {
        const days = weekDays(selectedDate());
        return { first: toDateKey(days[0]), last: toDateKey(days[days.length - 1]) };
      }
      const agenda = agendaDay();
      return agenda ? { first: agenda, last: agenda } : null;
    },
    null,
    { equals: sameSpan },
  );
  let listRequest = 0;
  const loadListed = async () => {
    const request = ++listRequest;
    const span = listedDays();
    if (!span) {
      setNotes([]);
      return;
    }
    try {
      const n = await store.provider().getNotesOnDays(span.first, span.last);
      // As for the window: the days left meanwhile must not come back.
      if (request === listRequest) setNotes(n);
    } catch (error) {
      reportFailure("Loading the calendar", error, { notice: false });
    }
  };
  createEffect(
    on([store.ready, listedDays], ([ready]) => {
      if (ready) void loadListed();
    }),
  );

  const notesByDate = createMemo(() => indexNotesByDate(notes()));
  const tasksByDate = createMemo(() => indexTasksByDate(tasks()));
  // Occurrences and day lists are kept per month: a page builds only the month it adds.
  const eventDays = new EventDays();
  const eventsByDate = createMemo(() => {
    eventDays.setEvents(events());
    return eventDays.lookup(window_());
  });
  // When the page is quiet, build the months a page back or forward adds, so the page itself does not.
  createEffect(() => {
    eventsByDate();
    const shown = window_();
    let live = true;
    onCleanup(() => (live = false));
    void whenIdle().then(() => {
      if (live) eventDays.prepareAround(shown);
    });
  });
  const timedOnly = createDayFilter<EventOccurrence>((e) => !e.allDay);
  const allDayOnly = createDayFilter<EventOccurrence>((e) => e.allDay);
  const timedEventsByDate = createMemo(() => timedOnly(eventsByDate()));
  const allDayEventsByDate = createMemo(() => allDayOnly(eventsByDate()));

  // Navigation.
  const stepMonth = (direction: number) => setSelectedDate(stepMonthDate(selectedDate(), direction));
  const stepView = (direction: number) => {
    const mode = viewMode();
    if (mode === "month") stepMonth(direction);
    else setSelectedDate(addDays(selectedDate(), (mode === "week" ? 7 : 1) * direction));
  };
  const goToday = () => setSelectedDate(new Date());
  const wheelGate: WheelGate = { lastAccepted: null };
  const onMonthWheel = (e: WheelEvent) => {
    const step = wheelStep(wheelGate, e.deltaY, performance.now());
    if (step === 0) return;
    e.preventDefault();
    stepMonth(step);
  };

  const formatHour = (hour: number) => hourLabel(hour, settings().timeFormat);

  // The event form.
  // eslint-disable-next-line solid/reactivity -- the empty form starts in the zone of the moment; opening a form sets it anew
  const [form, setForm] = createStore<EventForm>(initialEventForm(settings().timezone));
  const [createSlot, setCreateSlot] = createSignal<CreateSlot | null>(null);
  const [editingEvent, setEditingEvent] = createSignal<EventOccurrence | null>(null);
  const [monthModalOpen, setMonthModalOpen] = createSignal(false);
  const [confirmDelete, setConfirmDelete] = createSignal(false);
  const [newTag, setNewTag] = createStore({ open: false, text: "" });
  const [formError, setFormError] = createSignal<string | null>(null);
  const [busy, setBusy] = createSignal(false);
  const formOpen = () => createSlot() !== null || editingEvent() !== null;
  // How the end-after-start rule reads the form: the times it saw last, and
  // whether the end's next day follows only from an end earlier than the start.
  let seenTimes = { start: -1, end: -1 };
  let impliedNextDay = false;

  const defaultEventTagIds = (): string[] => {
    const personal = getPersonalTag(tags());
    return personal ? [personal.id] : [];
  };
  const eventColorFromTags = (tagIds: readonly string[]) => colorFromTags(tagIds, tags());

  const openCreateForm = (day: DateKey, hour: number) =>
    batch(() => {
      setCreateSlot({ date: day, hour });
      setEditingEvent(null);
      setFormError(null);
      const values = createFormValues(day, hour, defaultEventTagIds(), settings().timezone);
      seenTimes = formMinutes(values);
      impliedNextDay = false;
      setForm(reconcile(values));
    });
  const openEditForm = (event: EventOccurrence) =>
    batch(() => {
      setEditingEvent(event);
      setCreateSlot(null);
      setConfirmDelete(false);
      setFormError(null);
      const values = editFormValues(event, { ...form, tagIds: [...form.tagIds], repeatByDay: [...form.repeatByDay] }, settings().timezone);
      seenTimes = formMinutes(values);
      impliedNextDay = values.endDayOffset === 1 && seenTimes.end < seenTimes.start;
      setForm(reconcile(values));
    });
  const closeEventForm = () =>
    batch(() => {
      setCreateSlot(null);
      setEditingEvent(null);
      setConfirmDelete(false);
      setMonthModalOpen(false);
      setFormError(null);
      setForm({
        location: "",
        description: "",
        allDay: false,
        tagIds: defaultEventTagIds(),
        date: "",
        endDayOffset: 0,
        repeatFreq: "none",
        repeatInterval: 1,
        repeatByDay: [],
        repeatWeekStart: "MO",
        repeatEnds: "never",
        repeatCount: 10,
        repeatUntil: "",
      });
    });

  // End after start, for same-day timed forms; runs after a time field's hour
  // and minute have both landed (the field sets them in one batch).
  createEffect(() => {
    if (!formOpen()) return;
    const current = { ...form };
    const times = formMinutes(current);
    const endChanged = times.end !== seenTimes.end && times.start === seenTimes.start;
    seenTimes = times;
    const fix = correctedEnd(current, { endChanged, impliedNextDay });
    if (!fix) return;
    if (fix.endDayOffset !== undefined) impliedNextDay = fix.endDayOffset === 1;
    setForm(fix);
  });

  const saveEventForm = async () => {
    if (busy()) return;
    const values = formToEventValues({ ...form }, createSlot()?.date ?? null, tags());
    if (!values) return;
    const editing = editingEvent();
    setBusy(true);
    setFormError(null);
    try {
      // A form saved while the page is still starting is written once the store is up, not dropped.
      await whenStoreReady(store);
      const provider = store.provider();
      if (editing) {
        const seriesId = seriesIdOf(editing.id);
        let patch: EventPatch = values;
        // The first occurrence moves its series the same way as a later one.
        if (seriesId !== editing.id || editing.recurrence) {
          const series = events().find((e) => e.id === seriesId);
          if (!series) throw new Error(`The series ${seriesId} of occurrence ${editing.id} is not loaded`);
          patch = seriesPatchFromOccurrence(values, editing, series);
        }
        const updated = await provider.updateEvent(seriesId, patch);
        setEvents((list) => list.map((e) => (e.id === updated.id ? updated : e)));
      } else {
        const created = await provider.createEvent(toEventInput(values));
        setEvents((list) => [...list, created]);
      }
      closeEventForm();
    } catch (error) {
      console.warn("[quillmoor] Saving the event failed:", error);
      setFormError(SAVE_FAILED);
    } finally {
      setBusy(false);
    }
  };

  /**
   * Deletes an event; an occurrence id deletes its whole series, after a yes
   * to the question whether every occurrence should go.
   */
  const removeEvent = async (id: string) => {
    if (!store.ready() || busy()) return;
    const seriesId = seriesIdOf(id);
    const stored = events().find((e) => e.id === seriesId);
    if (stored?.recurrence) {
      const yes = await confirmDestructive(`Delete "${stored.title}" and every occurrence of it?`);
      if (!yes) return;
    }
    setBusy(true);
    setFormError(null);
    try {
      await store.provider().deleteEvent(seriesId);
      setEvents((list) => list.filter((e) => e.id !== seriesId));
      const editing = editingEvent();
      if (editing && seriesIdOf(editing.id) === seriesId) closeEventForm();
    } catch (error) {
      console.warn("[quillmoor] Deleting the event failed:", error);
      setFormError(DELETE_FAILED);
    } finally {
      setBusy(false);
    }
  };

  const toggleTaskCompleted = async (task: Task) => {
    if (!store.ready()) return;
    try {
      const { task: updated, changed } = await store.provider().setTaskCompleted(task.id, !task.completed);
      if (updated.completed && changed) logger.logTask(updated.id);
      setTasks((list) => list.map((t) => (t.id === updated.id ? updated : t)));
      // A read of the window begun before this write may answer with the task as it was.
      if (windowAnswered !== windowRequest) void loadWindow();
    } catch (error) {
      console.warn("[quillmoor] The task could not be updated:", error);
    }
  };

  const toggleFormTag = (id: string) =>
    setForm("tagIds", (ids) => (ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]));

  const createTagFromField = async () => {
    const name = newTag.text.trim();
    if (!name) return;
    try {
      await whenStoreReady(store);
      const tag = await store.provider().createTag(name);
      batch(() => {
        setTags((list) => [...list, tag]);
        setForm("tagIds", (ids) => [...ids, tag.id]);
        setNewTag({ open: false, text: "" });
      });
    } catch (error) {
      console.warn("[quillmoor] The tag could not be created:", error);
    }
  };

  const chooseTimezone = (zone: string) => {
    const next = { ...settings(), timezone: zone };
    setSettings(next);
    try {
      localStorage.setItem(STORAGE_KEY_SETTINGS, JSON.stringify(next));
    } catch (error) {
      console.warn("[quillmoor] The time zone could not be stored:", error);
    }
    window.dispatchEvent(new CustomEvent(SETTINGS_CHANGED_EVENT, { detail: next }));
    setForm("timezone", zone);
  };

  /** The compact layout's creation: the day view of that day and the form in the dialog. */
  const createInDialog = (date: Date, hour: number) =>
    batch(() => {
      setSelectedDate(date);
      setViewMode("day");
      openCreateForm(toDateKey(date), hour);
      setMonthModalOpen(true);
    });
  const editInDialog = (event: EventOccurrence) =>
    batch(() => {
      openEditForm(event);
      setMonthModalOpen(true);
    });

  return {
    viewMode,
    selectedDate,
    selectedKey,
    settings,
    isCompact,
    timezoneOptions,
    notes,
    noteCounts,
    tasks,
    events,
    tags,
    notesByDate,
    setAgendaDay,
    tasksByDate,
    eventsByDate,
    timedEventsByDate,
    allDayEventsByDate,
    setViewMode,
    setSelectedDate,
    openDay,
    stepView,
    stepMonth,
    goToday,
    onMonthWheel,
    formatHour,
    form,
    setForm,
    createSlot,
    editingEvent,
    monthModalOpen,
    setMonthModalOpen,
    confirmDelete,
    setConfirmDelete,
    newTag,
    setNewTag,
    formError,
    busy,
    formOpen,
    defaultEventTagIds,
    eventColorFromTags,
    openCreateForm,
    openEditForm,
    closeEventForm,
    saveEventForm,
    removeEvent,
    toggleTaskCompleted,
    toggleFormTag,
    createTagFromField,
    chooseTimezone,
    createInDialog,
    editInDialog,
  };
}

/** The calendar's state as the views see it. */
export type CalendarCore = ReturnType<typeof createCalendarCore>;

const CalendarContext = createContext<CalendarCore>();

/** Offers the core to the calendar's views. */
export const CalendarCoreProvider = CalendarContext.Provider;

/** The calendar's state; fails outside the calendar. */
export function useCalendar(): CalendarCore {
  const core = useContext(CalendarContext);
  if (!core) throw new Error("useCalendar must be used within the Calendar view");
  return core;
}
