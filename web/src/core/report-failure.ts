// The one way the page fails: a log line with a fixed prefix, and a notice the
// user sees when their own action (a save, a delete, a move) did not happen.
import { createSignal, type Accessor } from "solid-js";

/** The prefix of every line the page logs. */
export const LOG_PREFIX = "[quillmoor]";

/** How long a notice stays unless dismissed first. */
export const NOTICE_LIFETIME_MS = 8000;

/** A visible notice of a failed action. */
export interface FailureNotice {
  id: number;
  message: string;
}

/** Options of `reportFailure`. */
export interface ReportOptions {
  /** False for work the user did not ask for (a background load): logged, not shown. */
  notice?: boolean;
}

const [notices, setNotices] = createSignal<readonly FailureNotice[]>([]);
let lastId = 0;

/** The notices being shown, oldest first. */
export const failureNotices: Accessor<readonly FailureNotice[]> = notices;

/** Takes a notice away (its close button, or its time is up). */
export function dismissFailure(id: number): void {
  setNotices((list) => list.filter((n) => n.id !== id));
}

/**
 * Reports that `where` failed: logs it with the error, and unless told
 * otherwise shows "<where> failed." (once while it is showing) until dismissed
 * or `NOTICE_LIFETIME_MS` is up.
 * `where` names the action as the user would ("Saving the note").
 */
export function reportFailure(where: string, error: unknown, options: ReportOptions = {}): void {
  console.warn(`${LOG_PREFIX} ${where} failed:`, error);
  if (options.notice !== false) showNotice(`${where} failed.`);
}

/** Options of `showNotice`. */
export interface NoticeOptions {
  /** True for a line the user did not cause and must not miss: it stays until dismissed. */
  untilDismissed?: boolean;
}

/**
 * Shows `message` as it is (a line the desktop host tells the user, say)
 * until dismissed or `NOTICE_LIFETIME_MS` is up; once while the same line shows.
 */
export function showNotice(message: string, options: NoticeOptions = {}): void {
  // A failure that repeats (every auto-save, say) keeps its one notice.
  if (notices().some((n) => n.message === message)) return;
  const notice = { id: ++lastId, message };
  setNotices((list) => [...list, notice]);
  if (!options.untilDismissed) setTimeout(() => dismissFailure(notice.id), NOTICE_LIFETIME_MS);
}
