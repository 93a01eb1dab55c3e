// The note page's auto-save: one timer for text and title, saves written one
// after another, and a pending save that is written rather than dropped.
import { reportFailure } from "../core/report-failure";

/** What one save writes: the note it belongs to and the text and title at that moment. */
export interface SaveSnapshot {
  noteId: string;
  title: string;
  content: string;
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
}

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
  let timer: ReturnType<typeof setTimeout> | undefined;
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
      .catch((error: unknown) => {
        // The next change, Mod-S or leaving the page tries again.
        dirty = true;
        reportFailure("Saving the note", error);
      })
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
    dispose: clearTimer,
  };
}
