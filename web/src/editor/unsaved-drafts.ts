// A last-moment copy of unsaved text in local storage. When the page is
// closed or reloaded, the database write started then may be cut off with
// the page; the copy, written synchronously, is put back the next time the
// note opens.
import type { SaveSnapshot } from "./note-saver";

/** Local-storage key of the copies, a JSON object by note id. */
export const UNSAVED_DRAFTS_KEY = "quillmoor_unsaved_drafts";

/** A copy of a note's unsaved text and title, with the time it was taken (ms since the epoch). */
export interface UnsavedDraft {
  title: string;
  content: string;
  at: number;
  /** The `updatedAt` (ms) of the stored version the text was edited from; absent in older copies. */
  basedOn?: number;
}

function isDraft(value: unknown): value is UnsavedDraft {
  if (!value || typeof value !== "object") return false;
  const d = value as Record<string, unknown>;
  const basedOn = d.basedOn === undefined || (typeof d.basedOn === "number" && Number.isFinite(d.basedOn));
  return typeof d.title === "string" && typeof d.content === "string" && typeof d.at === "number" && Number.isFinite(d.at) && basedOn;
}

// Entries of another shape are left out, so the next write drops them.
function readAll(): Record<string, UnsavedDraft> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(localStorage.getItem(UNSAVED_DRAFTS_KEY) ?? "{}");
  } catch (error) {
    console.warn("[quillmoor] Unreadable unsaved drafts ignored:", error);
    return {};
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return {};
  return Object.fromEntries(Object.entries(parsed).filter(([, d]) => isDraft(d)));
}

function writeAll(drafts: Record<string, UnsavedDraft>) {
  try {
    if (Object.keys(drafts).length === 0) localStorage.removeItem(UNSAVED_DRAFTS_KEY);
    else localStorage.setItem(UNSAVED_DRAFTS_KEY, JSON.stringify(drafts));
  } catch {
    /* storage full or refused: the database save still runs */
  }
}

/** Keeps a copy of the snapshot until a save of the same text is known to be written. */
export function stashDraft(snap: SaveSnapshot, now = Date.now()): void {
  const all = readAll();
  all[snap.noteId] = { title: snap.title, content: snap.content, at: now, ...(snap.basedOn === undefined ? {} : { basedOn: snap.basedOn }) };
  writeAll(all);
}

/** True when a copy of the note's unsaved text is kept. */
export function hasDraft(noteId: string): boolean {
  return noteId in readAll();
}

/** Drops the copy of a note once the text it holds has been written. */
export function settleDraft(snap: SaveSnapshot): void {
  const all = readAll();
  const draft = all[snap.noteId];
  if (draft && draft.content === snap.content && draft.title === snap.title) {
    delete all[snap.noteId];
    writeAll(all);
  }
}

/**
 * The copy to put back into a note just loaded: one that differs from the stored note and,
 * without the version it was edited from, is not older than its last save. A copy that
 * names its version is handed back even when the note has moved on since (the caller keeps
 * such text apart instead of writing it over the note); a stale copy without one is dropped.
 */
export function takeDraft(note: { id: string; title: string; content: string; updatedAt: Date }): UnsavedDraft | null {
  const all = readAll();
  const draft = all[note.id];
  if (!draft) return null;
  const differs = draft.content !== note.content || draft.title !== note.title;
  if (differs && (draft.basedOn !== undefined || draft.at >= note.updatedAt.getTime())) return draft;
  delete all[note.id];
  writeAll(all);
  return null;
}
