import { describe, expect, it } from "vitest";
import { at, eventAt as event, tagOf as tag } from "./calendar-fixtures";
import { ACCENT_COLOR_REF, eventColorFromTags, eventColorTransition, eventTint } from "./event-colors";
import {
  correctedEnd,
  createFormValues,
  editFormValues,
  formToEventValues,
  initialEventForm,
  seriesPatchFromOccurrence,
  toEventInput,
  type EndContext,
  type EventForm,
} from "./event-form";
import { parseDateKey, toDateKey } from "../../core/ids";
import { expandRecurrence } from "../../core/recurrence";

const TAGS = [tag("A", "#fa5252"), tag("B", null), tag("C", "#40c057"), tag("personal", "#228be6")];

function form(patch: Partial<EventForm>): EventForm {
  return { ...createFormValues("2026-02-14", 9, [], "Europe/Berlin"), title: "Dentist", ...patch };
}

describe("event colours", () => {
  it.each([
    [["B", "C"], "#40c057"],
    [["C", "A"], "#40c057"],
    [["B"], ACCENT_COLOR_REF],
    [[], ACCENT_COLOR_REF],
    [["missing", "personal"], "#228be6"],
  ])("tags %j give %s", (ids, color) => {
    expect(eventColorFromTags(ids, TAGS)).toBe(color);
  });

  it.each([
    ["#228be6", "20", "#228be620"],
    [null, "15", "#228be615"],
    [ACCENT_COLOR_REF, "20", "color-mix(in srgb, var(--qm-accent-primary) 12.5%, transparent)"],
    ["rgb(1 2 3)", "25", "color-mix(in srgb, rgb(1 2 3) 14.5%, transparent)"],
  ])("%s at %s is %s", (color, alpha, tint) => {
    expect(eventTint(color, alpha as "15" | "20" | "25")).toBe(tint);
  });

  // Only a colour the theme sets may fade: a theme switch changes it.
  it.each([
    ["#228be6", "none"],
    [null, "none"],
    ["rgb(1 2 3)", "none"],
    [ACCENT_COLOR_REF, undefined],
  ])("%s takes the transition %s", (color, transition) => {
    expect(eventColorTransition(color)).toBe(transition);
  });
});

describe("the save mapping", () => {
  it.each([
    ["a plain hour", {}, at(2026, 2, 14, 9), at(2026, 2, 14, 10)],
    ["23:59 to 23:59 ends 00:59 the next day", { startHour: 23, startMinute: 59, endHour: 23, endMinute: 59 }, at(2026, 2, 14, 23, 59), at(2026, 2, 15, 0, 59)],
    ["an end before the start is on the next day", { startHour: 22, startMinute: 0, endHour: 2, endMinute: 0 }, at(2026, 2, 14, 22), at(2026, 2, 15, 2)],
    ["all day", { allDay: true, startHour: 14 }, at(2026, 2, 14), at(2026, 2, 14, 23, 59, 59)],
    ["a kept end day", { startHour: 22, endHour: 2, endDayOffset: 1 }, at(2026, 2, 14, 22), at(2026, 2, 15, 2)],
  ])("%s", (_name, patch, start, end) => {
    const values = formToEventValues(form(patch), null, TAGS)!;
    expect([values.startTime, values.endTime]).toEqual([start, end]);
  });

  it("writes nothing for a blank title or without a day, and falls back to the pending day", () => {
    expect(formToEventValues(form({ title: "   " }), null, TAGS)).toBeNull();
    expect(formToEventValues(form({ date: "" }), null, TAGS)).toBeNull();
    expect(formToEventValues(form({ date: "" }), "2026-03-02", TAGS)?.startTime).toEqual(at(2026, 3, 2, 9));
  });

  it.each([
    ["weekly days in weekday order, whatever the click order", { repeatFreq: "WEEKLY", repeatInterval: 2, repeatByDay: ["SU", "WE", "MO"] }, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,SU"],
    ["a moved series' week start", { repeatFreq: "WEEKLY", repeatInterval: 2, repeatByDay: ["TU"], repeatWeekStart: "TU" }, "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;WKST=TU"],
    ["no week start without an interval", { repeatFreq: "WEEKLY", repeatByDay: ["TU"], repeatWeekStart: "TU" }, "FREQ=WEEKLY;BYDAY=TU"],
    ["monthly writes no weekdays", { repeatFreq: "MONTHLY", repeatByDay: ["FR", "MO"] }, "FREQ=MONTHLY"],
    ["a count", { repeatFreq: "DAILY", repeatInterval: 2, repeatEnds: "count", repeatCount: 5 }, "FREQ=DAILY;INTERVAL=2;COUNT=5"],
    ["an end day", { repeatFreq: "YEARLY", repeatEnds: "until", repeatUntil: "2027-06-30", repeatCount: 5 }, "FREQ=YEARLY;UNTIL=20270630"],
    ["an end choice without a day", { repeatFreq: "DAILY", repeatEnds: "until", repeatUntil: "" }, "FREQ=DAILY"],
    ["no repeat", { repeatFreq: "none", repeatByDay: ["MO"] }, null],
  ] as [string, Partial<EventForm>, string | null][])("%s", (_name, patch, rule) => {
    expect(formToEventValues(form(patch), null, TAGS)?.recurrence).toBe(rule);
  });

  it("takes the colour from the tags and leaves empty fields out of a creation", () => {
    const values = formToEventValues(form({ tagIds: ["B", "C"], colour: "#000000", location: "  " }), null, TAGS)!;
    expect(values.color).toBe("#40c057");
    expect(values.location).toBeNull();
    const input = toEventInput({ ...values, tagIds: [], timezone: null });
    expect(Object.keys(input).sort()).toEqual(["allDay", "color", "endTime", "startTime", "title"]);
  });
});

describe("filling the form", () => {
  it.each([
    ["an end typed before the start moves to the next day", { startHour: 22, endHour: 2 }, { endChanged: true }, { endDayOffset: 1 }],
    ["a start moved past the end takes the end along", { startHour: 11, endHour: 10 }, {}, { endHour: 12, endMinute: 0 }],
    ["an end typed equal to the start gets an hour", { startHour: 9, startMinute: 30, endHour: 9, endMinute: 30 }, { endChanged: true }, { endHour: 10, endMinute: 30 }],
    ["an end after the start stays", { startHour: 9, endHour: 10 }, { endChanged: true }, null],
    ["an implied next day goes back once the end is later again", { startHour: 22, endHour: 23, endDayOffset: 1 }, { impliedNextDay: true }, { endDayOffset: 0 }],
    ["... and to the start plus an hour when equal", { startHour: 20, endHour: 20, endDayOffset: 1 }, { impliedNextDay: true }, { endDayOffset: 0, endHour: 21, endMinute: 0 }],
    ["an implied next day with the end still earlier stays", { startHour: 22, endHour: 1, endDayOffset: 1 }, { impliedNextDay: true, endChanged: true }, null],
    ["a loaded 25-hour event keeps its end day", { startHour: 22, endHour: 23, endDayOffset: 1 }, { endChanged: true }, null],
    ["all day changes nothing", { allDay: true, startHour: 22, endHour: 2 }, { endChanged: true }, null],
  ] as [string, Partial<EventForm>, EndContext, object | null][])("end rule: %s", (_name, patch, context, fix) => {
    expect(correctedEnd(form({ startMinute: 0, endMinute: 0, ...patch }), context)).toEqual(fix);
  });

  it("opens a creation at 23:00 that corrects to 23:00-23:59", () => {
    const f = createFormValues("2026-02-14", 23, ["personal"], "UTC");
    expect([f.startHour, f.endHour, f.endMinute]).toEqual([23, 23, 0]);
    expect(correctedEnd(f)).toEqual({ endHour: 23, endMinute: 59 });
    expect(correctedEnd({ ...f, startHour: 9, startMinute: 0, endHour: 9, endMinute: 30 })).toBeNull();
    expect(correctedEnd({ ...f, startHour: 9, startMinute: 30, endHour: 9, endMinute: 30 })).toEqual({ endHour: 10, endMinute: 30 });
  });

  it("keeps the end day of a night event, so saving it unchanged stores the same event", () => {
    const night = event("n", at(2026, 2, 14, 22), at(2026, 2, 15, 2), { title: "Night shift" });
    const f = editFormValues(night, initialEventForm("UTC"), "UTC");
    expect(f.endDayOffset).toBe(1);
    expect(correctedEnd(f)).toBeNull();
    const values = formToEventValues(f, null, TAGS)!;
    expect([values.startTime, values.endTime]).toEqual([night.startTime, night.endTime]);
  });

  it("reads the rule back into the fields", () => {
    const e = event("r", at(2026, 2, 13, 9), at(2026, 2, 13, 10), {
      recurrence: "FREQ=WEEKLY;INTERVAL=2;BYDAY=FR,MO;UNTIL=20260630",
      timezone: "Europe/Berlin",
      location: "Office",
    });
    const f = editFormValues(e, initialEventForm("UTC"), "UTC");
    expect(f).toMatchObject({ repeatFreq: "WEEKLY", repeatInterval: 2, repeatByDay: ["FR", "MO"], repeatEnds: "until", repeatUntil: "2026-06-30", timezone: "Europe/Berlin", location: "Office", date: "2026-02-13" });
    const counted = editFormValues({ ...e, recurrence: "FREQ=DAILY;COUNT=4", timezone: null }, f, "UTC");
    expect(counted).toMatchObject({ repeatFreq: "DAILY", repeatByDay: [], repeatEnds: "count", repeatCount: 4, timezone: "UTC" });
    const single = editFormValues({ ...e, recurrence: null }, { ...f, repeatCount: 7 }, "UTC");
    expect(single).toMatchObject({ repeatFreq: "none", repeatEnds: "never", repeatCount: 7, repeatUntil: "2026-06-30" });
  });
});

describe("editing a later occurrence", () => {
  const series = event("s", at(2026, 1, 2, 9), at(2026, 1, 2, 10), { recurrence: "FREQ=WEEKLY" });
  const fifth = { ...series, id: "s_occ_4", startTime: at(2026, 1, 30, 9), endTime: at(2026, 1, 30, 10) };

  it.each([
    ["a new time", { startHour: 11, endHour: 12, endMinute: 30 }, at(2026, 1, 2, 11), at(2026, 1, 2, 12, 30)],
    ["a new day", { date: "2026-01-31" }, at(2026, 1, 3, 9), at(2026, 1, 3, 10)],
    ["nothing moved", {}, series.startTime, series.endTime],
  ] as [string, Partial<EventForm>, Date, Date][])("%s moves the series by as much", (_name, patch, start, end) => {
    const f = { ...editFormValues(fifth, initialEventForm("UTC"), "UTC"), ...patch };
    const patchOut = seriesPatchFromOccurrence(formToEventValues(f, null, TAGS)!, fifth, series);
    expect([patchOut.startTime, patchOut.endTime]).toEqual([start, end]);
    expect(patchOut.recurrence).toBe("FREQ=WEEKLY");
  });

  const day = (d: Date) => toDateKey(d);
  // Series from Monday 5 January 2026 (Mon/Wed/Fri and others); [rule, occurrence step, new day, rule written].
  it.each([
    ["FREQ=WEEKLY;BYDAY=MO,WE,FR", 4, "2026-01-15", "FREQ=WEEKLY;BYDAY=TU,TH,SA"],
    ["FREQ=WEEKLY;BYDAY=MO,WE,FR", 4, "2026-01-12", "FREQ=WEEKLY;BYDAY=MO,WE,SA"],
    ["FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR,SU", 3, "2026-01-20", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,SA;WKST=TU"],
    ["FREQ=WEEKLY;INTERVAL=3;BYDAY=WE,MO;COUNT=8", 2, "2026-01-24", "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,SA;WKST=SA;COUNT=8"],
    ["FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;UNTIL=20260331", 2, "2026-01-17", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SA;WKST=SA;UNTIL=20260329"],
    ["FREQ=DAILY;INTERVAL=2", 3, "2026-01-10", "FREQ=DAILY;INTERVAL=2"],
  ])("%s: occurrence %i moved to %s moves every occurrence by as much", (rule, stepIndex, newDay, written) => {
    const series = event("m", at(2026, 1, 5, 9), at(2026, 1, 5, 10), { recurrence: rule });
    const range: [Date, Date] = [at(2025, 12, 1), at(2026, 6, 1)];
    const before = expandRecurrence(series, range[0], at(2026, 7, 1));
    const moved = before[stepIndex];
    const shift = (parseDateKey(newDay)!.getTime() - parseDateKey(day(moved.startTime))!.getTime()) / 86_400_000;
    const f = { ...editFormValues(moved, initialEventForm("UTC"), "UTC"), date: newDay };
    const patch = seriesPatchFromOccurrence(formToEventValues(f, null, TAGS)!, moved, series);
    expect(patch.recurrence).toBe(written);
    const after = expandRecurrence({ ...series, ...patch }, ...range);
    const shifted = (d: Date) => day(new Date(d.getFullYear(), d.getMonth(), d.getDate() + Math.round(shift)));
    expect(after.map((o) => day(o.startTime))).toEqual(before.map((o) => shifted(o.startTime)).filter((d) => d < "2026-06-01"));
    expect(after.map((o) => o.startTime.getHours())).toEqual(after.map(() => 9));
  });

  it("takes weekdays picked in the same save as picked", () => {
    const series = event("m", at(2026, 1, 5, 9), at(2026, 1, 5, 10), { recurrence: "FREQ=WEEKLY;BYDAY=MO,WE" });
    const second = expandRecurrence(series, at(2026, 1, 1), at(2026, 2, 1))[1];
    const f = { ...editFormValues(second, initialEventForm("UTC"), "UTC"), date: "2026-01-08", repeatByDay: ["TH", "MO"] as EventForm["repeatByDay"] };
    expect(seriesPatchFromOccurrence(formToEventValues(f, null, TAGS)!, second, series).recurrence).toBe("FREQ=WEEKLY;BYDAY=MO,TH");
  });
});
