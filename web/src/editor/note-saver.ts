// The note page's auto-save: one timer for text and title, saves written one
// after another, and a pending save that is written rather than dropped.
import { reportFailure } from "../core/report-failure";
import type { Note } from "../core/records";
import { stashDraft } from "./unsaved-drafts";

/** What one save writes: the note it belongs to and the text and title at that moment. */
export interface SaveSnapshot {
  noteId: string;
  title: string;
  content: string;
  /** The `updatedAt` (ms) of the stored version the text was edited from, when known. */
  basedOn?: number;
  /** That stored version itself, taken with the text. */
  base?: Note;
  /** When the text was taken (ms since the epoch). */
  takenAt?: number;
}

/** Quiet time after the last change before the note is saved. */
export const AUTOSAVE_DELAY_MS = 500;

/**
 * Longest time a change waits for its save while typing goes on without a pause: a browser that
 * is killed mid-burst keeps all but the last two seconds.
 */
export const MAX_SAVE_INTERVAL_MS = 2000;

/** How often the local copy of unsaved text is renewed while typing goes on. */
export const COPY_INTERVAL_MS = 1000;

/** Options of `createNoteSaver`. */
export interface NoteSaverOptions {
  /** What a save would write now, or null when no note is loaded. */
  snapshot: () => SaveSnapshot | null;
  /** Writes one snapshot; a failure leaves the changes unsaved for the next try. */
  write: (snapshot: SaveSnapshot) => Promise<void>;
  delayMs?: number;
  /** Longest wait of a change for its save while changes keep coming (`MAX_SAVE_INTERVAL_MS`). */
  maxIntervalMs?: number;
  /**
   * Keeps a local copy of the snapshot (see `stashDraft`); false when local storage refused it.
   * Called at most every `copyIntervalMs` while there are unwritten changes, and only when the
   * text changed since the last copy.
   */
  keepCopy?: (snapshot: SaveSnapshot) => boolean;
  copyIntervalMs?: number;
  /** Told true when local storage refuses the copy, and false once it takes one again. */
  onCopyRefused?: (refused: boolean) => void;
  /**
   * Told of each failed save (with its error) and of the first save written
   * after one (with null), so the page can show that the text is not saved.
   */
  onSaveError?: (error: unknown) => void;
  retryMs?: number;
}

/** How soon a refused save (storage full, database gone) is tried again. */
export const SAVE_RETRY_MS = 5000;

/** The auto-save controller of one note page. */
export interface NoteSaver {
  /** A change was made: (re)start the timer. */
  changed(): void;
  /** Writes the pending changes now, if there are any; resolves when every save so far is written. */
  flush(): Promise<void>;
  /** Writes the current text and title now, changed or not (Mod-S). */
  saveNow(): Promise<void>;
  /** Resolves once every save started so far has finished. */
  idle(): Promise<void>;
  /** True while there are changes that no save has taken yet. */
  isDirty(): boolean;
  /** True while some change is not known to be written: unsaved, or its save still under way. */
  hasUnwritten(): boolean;
  /** Stops the timer without writing (used after a flush when the page goes). */
  dispose(): void;
}

/** Creates the auto-save controller. */
export function createNoteSaver(options: NoteSaverOptions): NoteSaver {
  const delay = options.delayMs ?? AUTOSAVE_DELAY_MS;
  const maxInterval = options.maxIntervalMs ?? MAX_SAVE_INTERVAL_MS;
  const copyInterval = options.copyIntervalMs ?? COPY_INTERVAL_MS;
  const retryDelay = options.retryMs ?? SAVE_RETRY_MS;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // When the oldest change that no save has taken yet was made.
  let unsavedSince: number | undefined;
  // Changes made, and how many of them the last local copy held.
  let changes = 0;
  let copied = 0;
  let copyTimer: ReturnType<typeof setTimeout> | undefined;
  // The text length local storage last refused: a longer text is not offered again.
  let refusedLength: number | undefined;
  let failed = false;
  let disposed = false;
  let dirty = false;
  let writing = 0;
  // Saves are chained so that an earlier text can never land after a later one.
  let chain: Promise<void> = Promise.resolve();

  const clearTimer = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  const take = (): SaveSnapshot | null => {
    const snap = options.snapshot();
    return snap && { ...snap, takenAt: Date.now() };
  };

  const start = (): Promise<void> => {
    clearTimer();
    const captured = take();
    if (!captured) return chain;
    dirty = false;
    unsavedSince = undefined;
    let snap = captured;
    // A save queued behind another takes the text again when it runs, while the page still shows
    // the note: the view may have taken a newer version in meanwhile, and the text and the version
    // it was typed on must go together. A page gone, or showing another note, writes what it had.
    const latest = () => {
      const now = disposed ? null : take();
      return now?.noteId === captured.noteId ? now : captured;
    };
    const queued = writing > 0;
    const write = () => options.write(queued ? (snap = latest()) : snap);
    // With nothing in flight the write starts now, not a turn later: a page
    // that goes away right after (to the notes list, say) reads after it.
    const next = queued ? chain.then(write) : new Promise<void>((resolve) => resolve(write()));
    writing++;
    chain = next
      .then(
        () => {
          if (!failed) return;
          failed = false;
          options.onSaveError?.(null);
        },
        (error: unknown) => {
          // The page shows it above the editor (onSaveError); the log keeps the cause.
          reportFailure("Saving the note", error, { notice: false });
          // The typed text must outlive the page even while the database refuses it;
          // the newest text of the same note, when there is one, wins over the refused one.
          stashDraft(snap);
          const current = disposed ? null : options.snapshot();
          if (current?.noteId === snap.noteId) stashDraft(current);
          failed = true;
          dirty = true;
          options.onSaveError?.(error);
          // Once the page is gone its snapshot no longer holds the typed text: the stashed copy is written on the next open.
          if (!disposed && timer === undefined) timer = setTimeout(() => void start(), retryDelay);
        },
      )
      .finally(() => {
        writing--;
      });
    return chain;
  };

  const copyNow = () => {
    copyTimer = undefined;
    if (disposed || !options.keepCopy || changes === copied || !(dirty || writing > 0)) return;
    const snap = take();
    if (!snap) return;
    copied = changes;
    if (refusedLength !== undefined && snap.content.length >= refusedLength) return;
    const kept = options.keepCopy(snap);
    if (kept === (refusedLength === undefined)) return;
    refusedLength = kept ? undefined : snap.content.length;
    options.onCopyRefused?.(!kept);
  };

  return {
    changed() {
      dirty = true;
      changes++;
      const now = Date.now();
      unsavedSince ??= now;
      clearTimer();
      // Quiet time after the last change, but never more than the longest wait since the oldest.
      timer = setTimeout(() => void start(), Math.max(0, Math.min(delay, unsavedSince + maxInterval - now)));
      if (options.keepCopy && copyTimer === undefined) copyTimer = setTimeout(copyNow, copyInterval);
    },
    flush: () => (dirty ? start() : chain),
    saveNow: start,
    idle: () => chain,
    isDirty: () => dirty,
    hasUnwritten: () => dirty || writing > 0,
    dispose: () => {
      disposed = true;
      clearTimer();
      clearTimeout(copyTimer);
      copyTimer = undefined;
    },
  };
}
