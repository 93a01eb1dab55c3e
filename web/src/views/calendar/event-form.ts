// The one event form of the calendar: its fields, how an event fills them, and
// what a save writes. Pure: the core holds the state, these give the values.
import type { CalendarEvent, EventInput, EventPatch, Tag } from "../../core/records";
import type { DateKey } from "../../core/ids";
import { parseDateKey, toDateKey } from "../../core/ids";
import { parseRRule, toRRule, type EventOccurrence } from "../../core/recurrence";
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
    form.repeatEnds = "never";
  }
  return form;
}

const LAST_MINUTE = 23 * 60 + 59;

/**
 * The end-after-start rule of a same-day timed form: an end not after the
 * start becomes the start plus an hour, at most 23:59. Null when nothing changes.
 */
export function correctedEnd(form: EventForm): { endHour: number; endMinute: number } | null {
  if (form.allDay || form.endDayOffset > 0) return null;
  const start = form.startHour * 60 + form.startMinute;
  if (start < form.endHour * 60 + form.endMinute) return null;
  const end = Math.min(start + 60, LAST_MINUTE);
  return { endHour: Math.floor(end / 60), endMinute: end % 60 };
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
    endTime = new Date(y, m, d + form.endDayOffset, form.endHour, form.endMinute);
    // The Date constructor rolls hour 24 into the next day.
    if (endTime <= startTime) endTime = new Date(y, m, d, form.startHour + 1, form.endMinute);
  }
  let recurrence: string | null = null;
  if (form.repeatFreq !== "none") {
    const until = form.repeatEnds === "until" && form.repeatUntil ? parseDateKey(form.repeatUntil) : null;
    recurrence = toRRule({
      freq: form.repeatFreq,
      interval: form.repeatInterval,
      byDay: form.repeatFreq === "WEEKLY" && form.repeatByDay.length > 0 ? [...form.repeatByDay] : undefined,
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
 * field as the form says, and the series' start and end moved by as much as
 * the occurrence's day and time were moved.
 */
export function seriesPatchFromOccurrence(values: EventValues, occurrence: EventOccurrence, series: CalendarEvent): EventPatch {
  const startDays = dayNumber(values.startTime) - dayNumber(occurrence.startTime);
  const startTime = moveByDays(series.startTime, startDays, values.startTime);
  const endTime = moveByDays(startTime, dayNumber(values.endTime) - dayNumber(values.startTime), values.endTime);
  return { ...values, startTime, endTime };
}
