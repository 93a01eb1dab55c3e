import { afterEach, describe, expect, it } from "vitest";
import { dueLabel } from "./due-label";
import { dayBounds } from "./task-tabs";

const zoneAtStart = process.env.TZ;
afterEach(() => {
  process.env.TZ = zoneAtStart;
});

/** A local wall-clock time in the zone now set, from "YYYY-MM-DDTHH:MM". */
const at = (text: string) => new Date(`${text}:00`);

// Each zone's spring clock change falls inside the week after "now".
describe.each([
  ["Europe/Berlin", "2026-03-24T10:00", { yesterday: "2026-03-23", today: "2026-03-24", tomorrow: "2026-03-25", in3: "2026-03-27", in6: "2026-03-30", in7: "2026-03-31", in10: "2026-04-03" }],
  ["America/New_York", "2026-03-03T10:00", { yesterday: "2026-03-02", today: "2026-03-03", tomorrow: "2026-03-04", in3: "2026-03-06", in6: "2026-03-09", in7: "2026-03-10", in10: "2026-03-13" }],
])("dueLabel in %s", (zone, now, day) => {
  const label = (due: string) => {
    process.env.TZ = zone;
    return dueLabel(at(due), dayBounds(at(now)), "en-US");
  };
  const monthDay = (key: string) => {
    const [, m, d] = key.split("-").map(Number);
    return `${["Mar", "Apr"][m - 3]} ${d}`;
  };

  it.each([
    ["yesterday is overdue with its date, in red", () => day.yesterday + "T09:00", () => ({ text: `Overdue · ${monthDay(day.yesterday)}`, tone: "overdue" })],
    ["today 00:00 is Today, in amber", () => day.today + "T00:00", () => ({ text: "Today", tone: "today" })],
    ["today 23:59 is Today", () => day.today + "T23:59", () => ({ text: "Today", tone: "today" })],
    ["tomorrow 00:00 is Tomorrow", () => day.tomorrow + "T00:00", () => ({ text: "Tomorrow", tone: "muted" })],
    ["in three days the weekday", () => day.in3 + "T12:00", () => ({ text: "Friday", tone: "muted" })],
    ["six calendar days ahead, late, the weekday", () => day.in6 + "T23:30", () => ({ text: "Monday", tone: "muted" })],
    ["seven calendar days ahead across the clock change: month and day", () => day.in7 + "T00:00", () => ({ text: monthDay(day.in7), tone: "muted" })],
    ["in ten days month and day", () => day.in10 + "T08:00", () => ({ text: monthDay(day.in10), tone: "muted" })],
  ])("%s", (_name, due, expected) => {
    expect(label(due())).toEqual(expected());
  });
});
