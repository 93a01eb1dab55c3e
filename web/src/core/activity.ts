// Scoring of the activity log: points per kind, the karma ladder and the
// streak statistics. Days are the user's local calendar days, in the zone the
// caller names; the stored timestamps stay UTC instants.
import { dayKeyInZone, previousDayKey } from "./local-day";
import type { ActivityEvent, ActivityStats, ActivityType } from "./records";

/** The points stored with each kind of activity. */
export const ACTIVITY_POINTS: Readonly<Record<ActivityType, number>> = Object.freeze({
  task_complete: 5,
  journal_write: 10,
  note_create: 3,
  focus_complete: 8,
  app_open: 1,
});

/** One step of the karma ladder. */
export interface KarmaLevel {
  level: string;
  threshold: number;
  label: string;
}

/** The karma ladder, lowest first. */
export const KARMA_LEVELS: readonly KarmaLevel[] = Object.freeze([
  { level: "sprig", threshold: 0, label: "Sprig" },
  { level: "tarrow", threshold: 100, label: "Tarrow" },
  { level: "brenmar", threshold: 500, label: "Brenmar" },
  { level: "hollix", threshold: 2000, label: "Hollix" },
  { level: "vandrel", threshold: 5000, label: "Vandrel" },
]);

/** Bonus karma for each day of the current streak. */
export const STREAK_BONUS_PER_DAY = 2;

/** The id of the highest level whose threshold the points reach ("sprig" below all). */
export function getKarmaLevel(points: number): string {
  let id = KARMA_LEVELS[0].level;
  for (const entry of KARMA_LEVELS) if (entry.threshold <= points) id = entry.level;
  return id;
}

/**
 * Karma, level and streaks of a whole activity log, as of `now`, counting the calendar days of
 * `timeZone` (the platform's zone when none is given).
 */
export function computeStats(events: ActivityEvent[], now: Date = new Date(), timeZone?: string): ActivityStats {
  if (events.length === 0) {
    return { totalKarma: 0, level: KARMA_LEVELS[0].level, currentStreak: 0, longestStreak: 0, lastActiveDate: "" };
  }
  let points = 0;
  const days = new Set<string>();
  for (const e of events) {
    points += Number(e.points) || 0;
    const at = typeof e.timestamp === "string" ? Date.parse(e.timestamp) : NaN;
    if (!Number.isNaN(at)) days.add(dayKeyInZone(at, timeZone));
  }
  const sorted = [...days].sort();
  const today = dayKeyInZone(now, timeZone);
  let day = days.has(today) ? today : previousDayKey(today);
  let currentStreak = 0;
  while (days.has(day)) {
    currentStreak++;
    day = previousDayKey(day);
  }
  let longest = 0;
  let run = 0;
  let prev = "";
  for (const key of sorted) {
    run = prev && previousDayKey(key) === prev ? run + 1 : 1;
    if (run > longest) longest = run;
    prev = key;
  }
  const totalKarma = points + STREAK_BONUS_PER_DAY * currentStreak;
  return {
    totalKarma,
    level: getKarmaLevel(totalKarma),
    currentStreak,
    longestStreak: Math.max(longest, currentStreak),
    lastActiveDate: sorted[sorted.length - 1] ?? "",
  };
}
