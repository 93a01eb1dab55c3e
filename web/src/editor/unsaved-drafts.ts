// A last-moment copy of unsaved text in local storage. When the page is
// closed or reloaded, the database write started then may be cut off with
// the page; the copy, written synchronously, is put back the next time the
// note opens. Each page keeps its copy of a note under a key of its own:
// pages write their copies at the same moments (two tabs closing together),
// and one shared value rewritten by each would keep only the last page's.
import { holdPresence } from "../core/page-presence";
import { PAGE_ID } from "../core/store-writes";
import type { SaveSnapshot } from "./note-saver";
import { textChange } from "./follow-text";

/** Start of the local-storage key of one page's copy of one note: the prefix, the note id, ":" and the page id. */
export const UNSAVED_DRAFT_PREFIX = "quillmoor_unsaved_draft:";

/** Local-storage key of the copies older versions kept: one JSON object by note id. */
export const UNSAVED_DRAFTS_KEY = "quillmoor_unsaved_drafts";

/** A copy of a note's unsaved text and title, with the time it was taken (ms since the epoch). */
export interface UnsavedDraft {
  /**
   * True for the copy a page renews while its user types, false or absent for the one it leaves
   * when it is hidden or closed. Other open pages take in only the latter; a page opened later
   * takes a running copy only once the page that wrote it is gone (it crashed, say).
   */
  running?: boolean;
  title: string;
  content: string;
  at: number;
  /** The `updatedAt` (ms) of the stored version the text was edited from; absent in older copies. */
  basedOn?: number;
  /**
   * The `noteFingerprint`s of saves that may land after `basedOn` and whose text this one was
   * typed on from: this page's save under way when the copy was taken, and the copies of closed
   * pages it took in (their saves, too, may still land).
   */
  after?: string[];
  /**
   * What the version at `basedOn` had where this text differs from it: its text between `from`
   * and `to` of this one was `removed`, and its title `title`. With it the version is rebuilt
   * (`draftBase`) and the copy merged onto a later stored one, line by line.
   */
  base?: { from: number; to: number; removed: string; title: string };
}

/** A kept copy with where it is kept: its own local-storage key, or the note's entry in the older shared value. */
export interface KeptDraft extends UnsavedDraft {
  key: string;
  noteId: string;
  /** The page that wrote it, or null for the older shared value. */
  page: string | null;
}

/** True for the stored text of a running copy (see `UnsavedDraft.running`), told without reading all of it. */
export function isRunningDraftText(raw: string | null): boolean {
  return raw !== null && raw.startsWith('{"running":true');
}

/** True for a local-storage key that holds unsaved copies (a page's own, or the older shared value). */
export function isDraftStorageKey(key: string | null): boolean {
  return key !== null && (key === UNSAVED_DRAFTS_KEY || key.startsWith(UNSAVED_DRAFT_PREFIX));
}

function isDraft(value: unknown): value is UnsavedDraft {
  if (!value || typeof value !== "object") return false;
  const d = value as Record<string, unknown>;
  const basedOn = d.basedOn === undefined || (typeof d.basedOn === "number" && Number.isFinite(d.basedOn));
  const after = d.after === undefined || (Array.isArray(d.after) && d.after.every((m) => typeof m === "string"));
  const running = d.running === undefined || typeof d.running === "boolean";
  const b = d.base as Record<string, unknown> | undefined;
  const base =
    b === undefined ||
    (typeof b === "object" && b !== null && Number.isInteger(b.from) && Number.isInteger(b.to) && typeof b.removed === "string" && typeof b.title === "string");
  return typeof d.title === "string" && typeof d.content === "string" && typeof d.at === "number" && Number.isFinite(d.at) && basedOn && after && base && running;
}

function parse(raw: string | null, what: string): unknown {
  if (raw === null) return null;
  try {
    return JSON.parse(raw);
  } catch (error) {
    console.warn(`[quillmoor] Unreadable ${what} ignored:`, error);
    return null;
  }
}

// Entries of another shape are left out, so the next write of the shared value drops them.
function readShared(): Record<string, UnsavedDraft> {
  const parsed = parse(localStorage.getItem(UNSAVED_DRAFTS_KEY), "unsaved drafts");
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return {};
  return Object.fromEntries(Object.entries(parsed).filter(([, d]) => isDraft(d)));
}

function pageKeys(noteId: string): string[] {
  const start = `${UNSAVED_DRAFT_PREFIX}${noteId}:`;
  const keys: string[] = [];
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (key?.startsWith(start)) keys.push(key);
  }
  return keys;
}

/** Every copy kept of the note, by any page; an unreadable one is removed. */
function copiesOf(noteId: string): KeptDraft[] {
  const copies: KeptDraft[] = [];
  for (const key of pageKeys(noteId)) {
    const draft = parse(localStorage.getItem(key), "unsaved draft");
    if (isDraft(draft)) copies.push({ ...draft, key, noteId, page: key.slice(UNSAVED_DRAFT_PREFIX.length + noteId.length + 1) });
    else localStorage.removeItem(key);
  }
  const shared = readShared()[noteId];
  if (shared) copies.push({ ...shared, key: UNSAVED_DRAFTS_KEY, noteId, page: null });
  return copies;
}

function remove(copy: KeptDraft) {
  if (copy.key !== UNSAVED_DRAFTS_KEY) return localStorage.removeItem(copy.key);
  const shared = readShared();
  delete shared[copy.noteId];
  try {
    if (Object.keys(shared).length === 0) localStorage.removeItem(UNSAVED_DRAFTS_KEY);
    else localStorage.setItem(UNSAVED_DRAFTS_KEY, JSON.stringify(shared));
  } catch (error) {
    console.warn("[quillmoor] An older unsaved copy could not be dropped:", error);
  }
}

/** The local-storage key of page `page`'s copy of note `noteId`. */
export function draftKey(noteId: string, page = PAGE_ID): string {
  return `${UNSAVED_DRAFT_PREFIX}${noteId}:${page}`;
}

/**
 * A short mark of a note's title and text, to tell whether the stored note is one a page was
 * saving: their lengths and two 32-bit hashes of them.
 */
export function noteFingerprint(title: string, content: string): string {
  const text = `${title}\u0000${content}`;
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return `${title.length}:${content.length}:${(h1 >>> 0).toString(36)}:${(h2 >>> 0).toString(36)}`;
}

/**
 * Keeps this page's copy of the snapshot until a save of the same text is known to be written;
 * `after` marks the saves it was typed on from that may land later (see `UnsavedDraft`); `running`
 * marks the copy renewed while typing. False when local storage refused it.
 */
export function stashDraft(snap: SaveSnapshot, now = Date.now(), page = PAGE_ID, after?: string[], running = false): boolean {
  const change = snap.base ? textChange(snap.content, snap.base.content) : null;
  // `running` first, so that other pages tell a running copy from its first characters.
  const draft: UnsavedDraft = {
    ...(running ? { running } : {}),
    title: snap.title,
    content: snap.content,
    at: now,
    ...(snap.basedOn === undefined ? {} : { basedOn: snap.basedOn }),
    ...(after === undefined || after.length === 0 ? {} : { after }),
    ...(snap.base ? { base: { from: change?.from ?? 0, to: change?.to ?? 0, removed: change?.insert ?? "", title: snap.base.title } } : {}),
  };
  try {
    localStorage.setItem(draftKey(snap.noteId, page), JSON.stringify(draft));
    // Other pages leave a running copy alone while its page is open.
    if (running) holdPresence(page);
    return true;
  } catch (error) {
    // Storage full (a note of several megabytes) or refused: the database save still runs.
    console.warn("[quillmoor] No room for a local copy of the unsaved text:", error);
    return false;
  }
}

/** The version a copy was typed on, rebuilt from the copy, or null when the copy does not say. */
export function draftBase(draft: UnsavedDraft): { title: string; content: string } | null {
  const b = draft.base;
  if (!b || b.from < 0 || b.to < b.from || b.to > draft.content.length) return null;
  return { title: b.title, content: draft.content.slice(0, b.from) + b.removed + draft.content.slice(b.to) };
}

/** True when a copy of the note's unsaved text is kept, by any page. */
export function hasDraft(noteId: string): boolean {
  return pageKeys(noteId).length > 0 || noteId in readShared();
}

/**
 * Drops every copy of the note that holds the text just written, and page `page`'s own copy when
 * it was taken before that text: a page's text only grows from its copy to its next save.
 */
export function settleDraft(snap: SaveSnapshot, page = PAGE_ID): void {
  const own = draftKey(snap.noteId, page);
  for (const copy of copiesOf(snap.noteId)) {
    const same = copy.content === snap.content && copy.title === snap.title;
    const older = copy.key === own && snap.takenAt !== undefined && copy.at <= snap.takenAt;
    if (same || older) remove(copy);
  }
}

/** Drops one kept copy, unless its page has put other text there since it was taken. */
export function dropDraft(copy: KeptDraft): void {
  const now = copiesOf(copy.noteId).find((c) => c.key === copy.key);
  if (now && now.content === copy.content && now.title === copy.title) remove(now);
}

/**
 * The copies to put back into a note just loaded, oldest first (those of page `except` left
 * out): the ones that differ from the stored note and, without the version they were edited
 * from, are not older than its last save. A copy that names its version is handed back even
 * when the note has moved on since (the caller keeps such text apart instead of writing it
 * over the note); a stale copy without one is dropped.
 */
export function takeDrafts(note: { id: string; title: string; content: string; updatedAt: Date }, except?: string): KeptDraft[] {
  const own = except === undefined ? null : draftKey(note.id, except);
  const kept: KeptDraft[] = [];
  for (const copy of copiesOf(note.id)) {
    if (copy.key === own) continue;
    const differs = copy.content !== note.content || copy.title !== note.title;
    if (differs && (copy.basedOn !== undefined || copy.at >= note.updatedAt.getTime())) kept.push(copy);
    else remove(copy);
  }
  return kept.sort((a, b) => a.at - b.at);
}
