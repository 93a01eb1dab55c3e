// The counts of Today's bar: the streak, the tasks completed and the time
// focused on the current day.
import type { DataProvider } from "../../core/provider";
import { dayKeyInZone, dayRangeInZone } from "../../core/local-day";
import type { ActivityFilter } from "../../core/records";

/** What the counts bar shows. */
export interface DayCounts {
  streak: number;
  tasksCompleted: number;
  /** Seconds of the focus periods completed on the day. */
  focusSeconds: number;
}

/** The activity window of the current local day in `timeZone` (the platform's when none). */
export function activityDayRange(now: Date = new Date(), timeZone?: string): Required<Pick<ActivityFilter, "since" | "until">> {
  return dayRangeInZone(dayKeyInZone(now, timeZone), timeZone);
}

/** Whole minutes of a number of focused seconds. */
export function focusMinutes(seconds: number): number {
  return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds / 60) : 0;
}

/**
 * Reads the day's counts, by the days of `timeZone` (the computer's when none: the days Today
 * shows). Null when the stats cannot be read (the bar is then not shown); a failed activity
 * read counts 0. Once `signal` aborts, the read of the whole log stops.
 */
export async function loadDayCounts(provider: DataProvider, now: Date = new Date(), timeZone?: string, signal?: AbortSignal): Promise<DayCounts | null> {
  const range = activityDayRange(now, timeZone);
  const [stats, completed, focused] = await Promise.allSettled([
    provider.getStats(timeZone, { signal }),
    provider.getActivityEvents({ type: "task_complete", ...range }),
    provider.getActivityEvents({ type: "focus_complete", ...range }),
  ]);
  if (stats.status === "rejected") return null;
  const focusSeconds =
    focused.status === "fulfilled"
      ? focused.value.reduce((sum, e) => {
          const s = e.metadata?.durationSeconds;
          return sum + (typeof s === "number" && Number.isFinite(s) && s > 0 ? s : 0);
        }, 0)
      : 0;
  return {
    streak: stats.value.currentStreak ?? 0,
    tasksCompleted: completed.status === "fulfilled" ? completed.value.length : 0,
    focusSeconds,
  };
}
