// The note page's auto-save: one timer for text and title, saves written one
// after another, and a pending save that is written rather than dropped.
import { reportFailure } from "../core/report-failure";
import { stashDraft } from "./unsaved-drafts";

/** What one save writes: the note it belongs to and the text and title at that moment. */
export interface SaveSnapshot {
  noteId: string;
  title: string;
  content: string;
  /** The `updatedAt` (ms) of the stored version the text was edited from, when known. */
  basedOn?: number;
}

/** Quiet time after the last change before the note is saved. */
export const AUTOSAVE_DELAY_MS = 500;

/** Options of `createNoteSaver`. */
export interface NoteSaverOptions {
  /** What a save would write now, or null when no note is loaded. */
  snapshot: () => SaveSnapshot | null;
  /** Writes one snapshot; a failure leaves the changes unsaved for the next try. */
  write: (snapshot: SaveSnapshot) => Promise<void>;
  delayMs?: number;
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
  const retryDelay = options.retryMs ?? SAVE_RETRY_MS;
  let timer: ReturnType<typeof setTimeout> | undefined;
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

  const start = (): Promise<void> => {
    clearTimer();
    const snap = options.snapshot();
    if (!snap) return chain;
    dirty = false;
    // With nothing in flight the write starts now, not a turn later: a page
    // that goes away right after (to the notes list, say) reads after it.
    const write = () => options.write(snap);
    const next = writing === 0 ? new Promise<void>((resolve) => resolve(write())) : chain.then(write);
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

  return {
    changed() {
      dirty = true;
      clearTimer();
      timer = setTimeout(() => void start(), delay);
    },
    flush: () => (dirty ? start() : chain),
    saveNow: start,
    idle: () => chain,
    isDirty: () => dirty,
    hasUnwritten: () => dirty || writing > 0,
    dispose: () => {
      disposed = true;
      clearTimer();
    },
  };
}
