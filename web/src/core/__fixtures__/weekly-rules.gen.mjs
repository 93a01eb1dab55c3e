// Writes weekly-rules.json: weekly rules with intervals and day lists, expanded
// once by the `rrule` package (an independent RFC 5545 reader) in floating
// local time. Run again only when the table of cases changes:
//   node src/core/__fixtures__/weekly-rules.gen.mjs
import { writeFileSync } from "node:fs";
import rrule from "rrule";

const { RRule } = rrule;

// [start as local wall time, rule text]; starts on several weekdays, some in the
// weeks of clock changes in Europe, North America and Lord Howe Island.
const CASES = [
  ["2026-01-05T09:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,MO;COUNT=12"],
  ["2026-01-05T09:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=12"],
  ["2026-01-07T18:30", "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE,MO;COUNT=12"],
  ["2026-01-07T18:30", "FREQ=WEEKLY;INTERVAL=3;BYDAY=FR,MO,WE;COUNT=15"],
  ["2026-03-01T10:15", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,SA;COUNT=10"],
  ["2026-03-01T10:15", "FREQ=WEEKLY;INTERVAL=4;BYDAY=SU,TU;COUNT=10"],
  ["2026-03-26T07:45", "FREQ=WEEKLY;INTERVAL=3;BYDAY=TH,SU,MO;COUNT=14"],
  ["2026-03-28T23:30", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU,FR;COUNT=12"],
  ["2026-04-02T12:00", "FREQ=WEEKLY;INTERVAL=4;BYDAY=TU,TH;COUNT=8"],
  ["2026-09-30T08:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,WE;COUNT=12"],
  ["2026-10-24T16:00", "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,SA,WE;COUNT=12"],
  ["2026-10-29T21:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TH,TU;COUNT=10"],
  ["2026-11-01T11:00", "FREQ=WEEKLY;INTERVAL=4;BYDAY=SU,MO,TU,WE,TH,FR,SA;COUNT=20"],
  ["2026-12-30T09:30", "FREQ=WEEKLY;INTERVAL=2;BYDAY=FR,TH;UNTIL=20270331"],
  ["2027-02-24T14:00", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU;COUNT=6"],
  ["2027-02-22T14:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,MO,SA;UNTIL=20270430"],
  // A series moved by some days keeps its weeks through a week start of its own.
  ["2026-01-06T09:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH,SA;WKST=TU;COUNT=12"],
  ["2026-01-10T20:00", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SA,MO;WKST=SA;COUNT=10"],
  ["2026-03-22T08:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TH;WKST=SU;COUNT=10"],
];

const pad = (n) => String(n).padStart(2, "0");
const wall = (d) =>
  `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}T${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}`;

const out = CASES.map(([start, rule]) => {
  const [date, time] = start.split("T");
  const [y, m, d] = date.split("-").map(Number);
  const [h, min] = time.split(":").map(Number);
  // UNTIL is a whole local day for the calendar: the reader gets its last second.
  const text = rule.replace(/UNTIL=(\d{8})/, "UNTIL=$1T235959");
  const options = RRule.parseString(text);
  const set = new RRule({ ...options, dtstart: new Date(Date.UTC(y, m - 1, d, h, min)), wkst: options.wkst ?? RRule.MO });
  return { start, rule, occurrences: set.all().map(wall) };
});
writeFileSync(new URL("./weekly-rules.json", import.meta.url), JSON.stringify(out, null, 1) + "\n");
