// The one event form of the calendar: its fields, how an event fills them, and
// what a save writes. Pure: the core holds the state, these give the values.
import type { CalendarEvent, EventInput, EventPatch, Tag } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { parseDateKey, toDateKey } from "../../core/ids";
import { parseRRule, toRRule, weekdayIndex, type EventOccurrence } from "../../core/recurrence";
import { DEFAULT_EVENT_COLOR, eventColorFromTags } from "./event-colors";

/** The repeat choice of the form. */
export type RepeatFreq = "none" | "DAILY" | "WEEKLY" | "MONTHLY" | "YEARLY";
/** How a repeating rule ends. */
export type RepeatEnds = "never" | "count" | "until";
/** A weekday code of a weekly rule. */
export type WeekdayCode = "MO" | "TU" | "WE" | "TH" | "FR" | "SA" | "SU";

/** The fields of the event form. */
export interface EventForm {
  title: string;
  date: DateKey;
  allDay: boolean;
  startHour: number;
  startMinute: number;
  endHour: number;
  endMinute: number;
  /** Days from the start's day to the end's day: an event over midnight keeps its end day. */
  endDayOffset: number;
  location: string;
  description: string;
  tagIds: string[];
  /** Shown as the edit panel's dot; not saved (the colour comes from the tags). */
  colour: string;
  repeatFreq: RepeatFreq;
  repeatInterval: number;
  repeatByDay: WeekdayCode[];
  /** The day a weekly rule's counted weeks start on, kept from the loaded rule (a moved series has its own). */
  repeatWeekStart: WeekdayCode;
  repeatEnds: RepeatEnds;
  repeatCount: number;
  repeatUntil: DateKey;
  timezone: string;
}

/** The repeat choices, in order. */
export const REPEAT_OPTIONS: readonly { value: RepeatFreq; label: string }[] = [
  { value: "none", label: "No repeat" },
  { value: "DAILY", label: "Daily" },
  { value: "WEEKLY", label: "Weekly" },
  { value: "MONTHLY", label: "Monthly" },
  { value: "YEARLY", label: "Yearly" },
];

/** The "Ends" choices, in order. */
export const REPEAT_END_OPTIONS: readonly { value: RepeatEnds; label: string }[] = [
  { value: "never", label: "Never" },
  { value: "count", label: "After" },
  { value: "until", label: "On date" },
];

/** The weekday buttons of a weekly rule: code and label. */
export const WEEKDAY_BUTTONS: readonly { code: WeekdayCode; label: string }[] = [
  { code: "MO", label: "M" },
  { code: "TU", label: "T" },
  { code: "WE", label: "W" },
  { code: "TH", label: "T" },
  { code: "FR", label: "F" },
  { code: "SA", label: "S" },
  { code: "SU", label: "S" },
];

/** The unit shown after the interval. */
export function repeatUnit(freq: RepeatFreq): string {
  if (freq === "DAILY") return "day(s)";
  if (freq === "WEEKLY") return "week(s)";
  if (freq === "MONTHLY") return "month(s)";
  return "year(s)";
}

const REPEAT_DEFAULTS = {
  repeatFreq: "none" as RepeatFreq,
  repeatInterval: 1,
  repeatByDay: [] as WeekdayCode[],
  repeatWeekStart: "MO" as WeekdayCode,
  repeatEnds: "never" as RepeatEnds,
  repeatCount: 10,
  repeatUntil: "",
};

/** The form as the view starts it. */
export function initialEventForm(timezone: string): EventForm {
  return {
    title: "",
    date: "",
    allDay: false,
    startHour: 9,
    startMinute: 0,
    endHour: 10,
    endMinute: 0,
    endDayOffset: 0,
    location: "",
    description: "",
    tagIds: [],
    colour: DEFAULT_EVENT_COLOR,
    ...REPEAT_DEFAULTS,
    repeatByDay: [],
    timezone,
  };
}

/** The form of a new event on `day` at `hour`: nothing of an earlier form remains. */
export function createFormValues(day: DateKey, hour: number, tagIds: string[], timezone: string): EventForm {
  return {
    ...initialEventForm(timezone),
    date: day,
    startHour: hour,
    endHour: Math.min(hour + 1, 23),
    tagIds,
  };
}

function dayNumber(date: Date): number {
  return Math.round(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000);
}

const WEEKDAY_CODES = new Set<string>(WEEKDAY_BUTTONS.map((b) => b.code));
const FREQS = new Set<string>(["DAILY", "WEEKLY", "MONTHLY", "YEARLY"]);

/** The form filled from an event (or an occurrence); `current` gives what an event without a rule keeps. */
export function editFormValues(event: EventOccurrence, current: EventForm, settingsZone: string): EventForm {
  const form: EventForm = {
    ...current,
    title: event.title ?? "",
    allDay: event.allDay,
    location: event.location ?? "",
    description: event.description ?? "",
    date: toDateKey(event.startTime),
    startHour: event.startTime.getHours(),
    startMinute: event.startTime.getMinutes(),
    endHour: event.endTime.getHours(),
    endMinute: event.endTime.getMinutes(),
    endDayOffset: Math.max(0, dayNumber(event.endTime) - dayNumber(event.startTime)),
    colour: event.color || DEFAULT_EVENT_COLOR,
    tagIds: [...(event.tagIds ?? [])],
    timezone: event.timezone || settingsZone,
  };
  if (event.recurrence) {
    const rule = parseRRule(event.recurrence);
    form.repeatFreq = FREQS.has(rule.freq) ? (rule.freq as RepeatFreq) : "none";
    form.repeatInterval = rule.interval;
    form.repeatByDay = (rule.byDay ?? []).filter((c): c is WeekdayCode => WEEKDAY_CODES.has(c));
    form.repeatWeekStart = rule.wkst != null && WEEKDAY_CODES.has(rule.wkst) ? (rule.wkst as WeekdayCode) : "MO";
    if (rule.count != null) {
      form.repeatEnds = "count";
      form.repeatCount = rule.count;
    } else if (rule.until) {
      form.repeatEnds = "until";
      form.repeatUntil = toDateKey(rule.until);
    } else {
      form.repeatEnds = "never";
    }
  } else {
    form.repeatFreq = "none";
    form.repeatInterval = 1;
    form.repeatByDay = [];
    form.repeatWeekStart = "MO";
    form.repeatEnds = "never";
  }
  return form;
}

const LAST_MINUTE = 23 * 60 + 59;

/** What `correctedEnd` changes in the form. */
export type EndCorrection = Partial<Pick<EventForm, "endHour" | "endMinute" | "endDayOffset">>;

/** What `correctedEnd` knows of how the form got its times. */
export interface EndContext {
  /** The end was the time just changed (the start was not). */
  endChanged?: boolean;
  /** The form's next day follows only from an end earlier than the start (typed so, or a night event under a day long). */
  impliedNextDay?: boolean;
}

/** Minutes since midnight of the form's start and end times. */
export function formMinutes(form: EventForm): { start: number; end: number } {
  return { start: form.startHour * 60 + form.startMinute, end: form.endHour * 60 + form.endMinute };
}

/**
 * The end-after-start rule of a timed form. An end typed earlier than the
 * start means the next day, as for a loaded night event; a start moved to or
 * past a same-day end, or an end equal to it, makes the end the start plus an
 * hour, at most 23:59. An implied next day goes back to the start's day once
 * the end is later than the start again; a longer event keeps its end day.
 * Null when nothing changes.
 */
export function correctedEnd(form: EventForm, context: EndContext = {}): EndCorrection | null {
  if (form.allDay) return null;
  const { start, end } = formMinutes(form);
  if (form.endDayOffset === 1 && context.impliedNextDay) {
    if (end > start) return { endDayOffset: 0 };
    if (end === start) return { endDayOffset: 0, ...startPlusHour(start) };
    return null;
  }
  if (form.endDayOffset > 0) return null;
  if (end < start && context.endChanged) return { endDayOffset: 1 };
  if (end <= start) return startPlusHour(start);
  return null;
}

function startPlusHour(start: number): EndCorrection {
  const fixed = Math.min(start + 60, LAST_MINUTE);
  return { endHour: Math.floor(fixed / 60), endMinute: fixed % 60 };
}

/** The values a save writes (everything but the id). */
export interface EventValues {
  title: string;
  startTime: Date;
  endTime: Date;
  color: string;
  allDay: boolean;
  location: string | null;
  description: string;
  tagIds: string[];
  recurrence: string | null;
  timezone: string | null;
}

/**
 * What a save of the form writes, or null when it writes nothing (a blank
 * title, no day). `fallbackDay` is the pending creation's day.
 */
export function formToEventValues(form: EventForm, fallbackDay: DateKey | null, tags: readonly Tag[]): EventValues | null {
  const title = form.title.trim();
  if (!title) return null;
  const day = parseDateKey(form.date || fallbackDay || "");
  if (!day) return null;
  const y = day.getFullYear();
  const m = day.getMonth();
  const d = day.getDate();
  let startTime: Date;
  let endTime: Date;
  if (form.allDay) {
    startTime = new Date(y, m, d, 0, 0, 0);
    endTime = new Date(y, m, d + form.endDayOffset, 23, 59, 59);
  } else {
    startTime = new Date(y, m, d, form.startHour, form.startMinute);
    // An end earlier than the start of a same-day form is on the next day.
    const endDays = form.endDayOffset === 0 && form.endHour * 60 + form.endMinute < form.startHour * 60 + form.startMinute ? 1 : form.endDayOffset;
    endTime = new Date(y, m, d + endDays, form.endHour, form.endMinute);
    // The Date constructor rolls hour 24 into the next day.
    if (endTime <= startTime) endTime = new Date(y, m, d, form.startHour + 1, form.endMinute);
  }
  let recurrence: string | null = null;
  if (form.repeatFreq !== "none") {
    const until = form.repeatEnds === "until" && form.repeatUntil ? parseDateKey(form.repeatUntil) : null;
    recurrence = toRRule({
      freq: form.repeatFreq,
      interval: form.repeatInterval,
      byDay: form.repeatFreq === "WEEKLY" && form.repeatByDay.length > 0 ? inWeekdayOrder(form.repeatByDay) : undefined,
      wkst: form.repeatFreq === "WEEKLY" && form.repeatInterval > 1 ? form.repeatWeekStart : undefined,
      count: form.repeatEnds === "count" ? form.repeatCount : undefined,
      until: until ?? undefined,
    });
  }
  const location = form.location.trim();
  return {
    title,
    startTime,
    endTime,
    color: eventColorFromTags(form.tagIds, tags),
    allDay: form.allDay,
    location: location || null,
    description: form.description,
    tagIds: [...form.tagIds],
    recurrence,
    timezone: form.timezone || null,
  };
}

const WEEKDAY_ORDER: readonly string[] = WEEKDAY_BUTTONS.map((b) => b.code);

/** The picked days in weekday order, Monday first, whatever order they were clicked in. */
function inWeekdayOrder(days: readonly WeekdayCode[]): WeekdayCode[] {
  return [...new Set(days)].sort((a, b) => WEEKDAY_ORDER.indexOf(a) - WEEKDAY_ORDER.indexOf(b));
}

/** `createEvent`'s input: empty or absent fields left to the provider's defaults. */
export function toEventInput(values: EventValues): EventInput {
  const input: EventInput = {
    title: values.title,
    startTime: values.startTime,
    endTime: values.endTime,
    color: values.color,
    allDay: values.allDay,
  };
  if (values.location) input.location = values.location;
  if (values.description) input.description = values.description;
  if (values.tagIds.length > 0) input.tagIds = values.tagIds;
  if (values.recurrence) input.recurrence = values.recurrence;
  if (values.timezone) input.timezone = values.timezone;
  return input;
}

function moveByDays(date: Date, days: number, timeOf: Date): Date {
  const moved = new Date(
    date.getFullYear(),
    date.getMonth(),
    date.getDate() + days,
    timeOf.getHours(),
    timeOf.getMinutes(),
    timeOf.getSeconds(),
  );
  return moved;
}

/**
 * The patch that a save of a later occurrence writes to its series: every
 * field as the form says, and the whole series moved by as much as the
 * occurrence's day and time were moved. A weekly rule's days (and, with an
 * interval, the day its weeks start on) move by the same number of days, and
 * so does an end date the form left as it was, so every occurrence, the first
 * included, lands where the moved one did relative to it.
 */
export function seriesPatchFromOccurrence(values: EventValues, occurrence: EventOccurrence, series: CalendarEvent): EventPatch {
  const startDays = dayNumber(values.startTime) - dayNumber(occurrence.startTime);
  const startTime = moveByDays(series.startTime, startDays, values.startTime);
  const endTime = moveByDays(startTime, dayNumber(values.endTime) - dayNumber(values.startTime), values.endTime);
  const recurrence = startDays !== 0 && values.recurrence ? shiftedRule(values.recurrence, series.recurrence, startDays) : values.recurrence;
  return { ...values, startTime, endTime, recurrence };
}

const CODES_BY_INDEX: readonly WeekdayCode[] = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];

function shiftWeekday(code: string, days: number): string {
  const index = weekdayIndex(code);
  return index === undefined ? code : CODES_BY_INDEX[(((index + days) % 7) + 7) % 7];
}

function sameSet(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((code) => b.includes(code));
}

/** `text` with its weekdays, week start and (unchanged) end day moved by `days`. */
function shiftedRule(text: string, seriesText: string | null, days: number): string {
  const rule = parseRRule(text);
  const before = seriesText ? parseRRule(seriesText) : null;
  // Days the user picked anew in the same save are taken as picked.
  const sameDays = before?.byDay != null && rule.byDay != null && sameSet(before.byDay, rule.byDay);
  if (rule.freq === "WEEKLY" && rule.byDay && rule.byDay.length > 0 && sameDays) {
    const moved = rule.byDay.map((code) => shiftWeekday(code, days));
    rule.byDay = WEEKDAY_ORDER.filter((code) => moved.includes(code)).concat(moved.filter((code) => !WEEKDAY_ORDER.includes(code)));
    // Without its own week start, a day moved over Sunday night would land in a week the interval skips.
    if (rule.interval > 1) rule.wkst = shiftWeekday(rule.wkst ?? "MO", days);
    else delete rule.wkst;
  }
  if (rule.until && before?.until && toDateKey(rule.until) === toDateKey(before.until)) {
    rule.until = new Date(rule.until.getFullYear(), rule.until.getMonth(), rule.until.getDate() + days);
  }
  return toRRule(rule);
}
