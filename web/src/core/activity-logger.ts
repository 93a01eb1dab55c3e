// The one way views record activity: fire and forget, nothing before the
// store is ready, journal writes and app opens at most once per day of the
// computer's clock (the day Today shows; the settings' zone is for events).
import { dayKeyInZone } from "./local-day";
import type { ActivityMetadata, ActivityType } from "./records";
import { useStore } from "./store-context";
import { reportFailure } from "./report-failure";

/** What `useActivityLogger` gives; no method waits or reports failure. */
export interface ActivityLogger {
  logTask(taskId: string): void;
  logJournal(noteId: string, wordCount: number): void;
  logNote(noteId: string): void;
  logFocus(durationSeconds: number): void;
  logAppOpen(): void;
}

// One set for the whole page load, shared by every logger.
const loggedOnce = new Set<string>();

const ONCE_A_DAY: ReadonlySet<ActivityType> = new Set<ActivityType>(["journal_write", "app_open"]);

/** The activity logger over the store of the surrounding `StoreProvider`. */
export function useActivityLogger(): ActivityLogger {
  const { provider, ready } = useStore();
  const log = (type: ActivityType, metadata?: ActivityMetadata) => {
    if (!ready()) return;
    if (ONCE_A_DAY.has(type)) {
      const key = `${type}:${dayKeyInZone(new Date())}`;
      if (loggedOnce.has(key)) return;
      // Marked before the write, so a failed write is not retried that day.
      loggedOnce.add(key);
    }
    provider()
      .logActivity(type, metadata)
      .catch((error: unknown) => reportFailure("Recording activity", error, { notice: false }));
  };
  return {
    logTask: (taskId) => log("task_complete", { taskId }),
    logJournal: (noteId, wordCount) => log("journal_write", { noteId, wordCount }),
    logNote: (noteId) => log("note_create", { noteId }),
    logFocus: (durationSeconds) => log("focus_complete", { durationSeconds }),
    logAppOpen: () => log("app_open"),
  };
}
