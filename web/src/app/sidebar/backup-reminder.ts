// When the browser build reminds the user to download a backup.
import { parseStoredTime } from "../../core/settings";

/** Local-storage key of the moment the reminder was last dismissed (ISO UTC text). */
export const BACKUP_NUDGE_DISMISSED_KEY = "quillmoor_backup_nudge_dismissed";

/** A dismissal silences the reminder this long. */
export const NUDGE_SILENCE_MS = 10080 * 60 * 1000;
/** A backup older than this many days is due again. */
export const BACKUP_DUE_DAYS = 7;
const DAY_MS = 86_400_000;

/** What the reminder check reads. */
export interface BackupReminderInput {
  desktop: boolean;
  /** Stored dismissal time text, or null. */
  dismissedAt: string | null;
  /** Stored last-backup time text, or null. */
  lastBackup: string | null;
  now: number;
  /** Whether the store holds at least one note (outside the Trash) or task. */
  hasData: () => Promise<boolean>;
}

function readTime(text: string | null): number | null {
  return parseStoredTime(text)?.getTime() ?? null;
}

/**
 * Whether to show the reminder: never on the desktop; not within 7 days of a dismissal; with a
 * backup on record, when it is more than 7 days old; with none, when there is anything to lose.
 * An unreadable stored time counts as no dismissal, and as a backup that is not overdue.
 */
export async function shouldShowBackupReminder(input: BackupReminderInput): Promise<boolean> {
  if (input.desktop) return false;
  const dismissed = readTime(input.dismissedAt);
  if (dismissed !== null && input.now - dismissed < NUDGE_SILENCE_MS) return false;
  if (input.lastBackup) {
    const last = readTime(input.lastBackup);
    return last !== null && (input.now - last) / DAY_MS > BACKUP_DUE_DAYS;
  }
  return input.hasData();
}
