// The counts of Today's bar: the streak, the tasks completed and the time
// focused on the current day.
import type { DataProvider } from "../../core/provider";
import type { ActivityFilter } from "../../core/records";

/** What the counts bar shows. */
export interface DayCounts {
  streak: number;
  tasksCompleted: number;
  /** Seconds of the focus periods completed on the day. */
  focusSeconds: number;
}

/** The activity window of the current day, as the activity log keeps its days (UTC). */
export function activityDayRange(now: Date = new Date()): Required<Pick<ActivityFilter, "since" | "until">> {
  const d = now.toISOString().slice(0, 10);
  return { since: `${d}T00:00:00.000Z`, until: `${d}T23:59:59.999Z` };
}

/** Whole minutes of a number of focused seconds. */
export function focusMinutes(seconds: number): number {
  return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds / 60) : 0;
}

/**
 * Reads the day's counts. Null when the stats cannot be read (the bar is then not shown); a
 * failed activity read counts 0.
 */
export async function loadDayCounts(provider: DataProvider, now: Date = new Date()): Promise<DayCounts | null> {
  const range = activityDayRange(now);
  const [stats, completed, focused] = await Promise.allSettled([
    provider.getStats(),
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
