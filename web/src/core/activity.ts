// Scoring of the activity log: points per kind, the karma ladder and the
// streak statistics. Days are UTC calendar days throughout.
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

const DAY_MS = 86_400_000;

/** The id of the highest level whose threshold the points reach ("sprig" below all). */
export function getKarmaLevel(points: number): string {
  let id = KARMA_LEVELS[0].level;
  for (const entry of KARMA_LEVELS) if (entry.threshold <= points) id = entry.level;
  return id;
}

/** The UTC day key (YYYY-MM-DD) of an instant. */
export function utcDayKey(date: Date): string {
  return date.toISOString().slice(0, 10);
}

function previousUtcDay(key: string): string {
  return new Date(Date.parse(`${key}T00:00:00.000Z`) - DAY_MS).toISOString().slice(0, 10);
}

/** Karma, level and streaks of a whole activity log, as of `now`. */
export function computeStats(events: ActivityEvent[], now: Date = new Date()): ActivityStats {
  if (events.length === 0) {
    return { totalKarma: 0, level: KARMA_LEVELS[0].level, currentStreak: 0, longestStreak: 0, lastActiveDate: "" };
  }
  let points = 0;
  const days = new Set<string>();
  for (const e of events) {
    points += Number(e.points) || 0;
    if (typeof e.timestamp === "string") days.add(e.timestamp.slice(0, 10));
  }
  const sorted = [...days].sort();
  const today = utcDayKey(now);
  let day = days.has(today) ? today : previousUtcDay(today);
  let currentStreak = 0;
  while (days.has(day)) {
    currentStreak++;
    day = previousUtcDay(day);
  }
  let longest = 0;
  let run = 0;
  let prev = "";
  for (const key of sorted) {
    run = prev && previousUtcDay(key) === prev ? run + 1 : 1;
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
