// Saving an editing view's text against the version it was edited from. When another
// page stored the note meanwhile, the two texts are merged line by line; where both
// changed the same lines, the stored note stays and this page's text becomes a
// conflicted copy. Nothing typed in either page is dropped.
import { saveConflictCopy } from "../core/conflict-copies";
import { onOtherPageWrite } from "../core/store-writes";
import { StaleNoteError, type DataProvider } from "../core/provider";
import type { Note } from "../core/records";
import { holdsLinesOf, mergeLines } from "../core/text-merge";
import { reportFailure } from "../core/report-failure";
import type { SaveSnapshot } from "./note-saver";
import { PAGE_ID } from "../core/store-writes";
import { draftBase, draftKey, dropDraft, isDraftStorageKey, isRunningDraftText, noteFingerprint, stashDraft, takeDrafts, type KeptDraft } from "./unsaved-drafts";
import { openPages } from "../core/page-presence";

/** How soon a view busy with its own changes looks again at a note another page stored. */
const FOLLOW_RETRY_MS = 250;

/** How often a save merges with a newer stored version before it gives up for this try. */
const MERGE_ROUNDS = 5;

/** What a versioned save left: the note as stored, and the copy holding this page's text when it could not be merged. */
export interface VersionedSaveResult {
  stored: Note;
  copy: Note | null;
}

/**
 * Writes `snap` (title too when `writeTitle`) over the note, based on `base`. A newer stored
 * version is merged with it; an unmergeable one is left as stored and the snapshot's text is
 * saved as a conflicted copy.
 */
export async function saveVersioned(provider: DataProvider, base: Note, snap: Omit<SaveSnapshot, "base">, writeTitle: boolean): Promise<VersionedSaveResult> {
  let basis = base;
  let title = snap.title;
  let content = snap.content;
  for (let round = 0; ; round++) {
    try {
      const patch = writeTitle ? { title, content } : { content };
      return { stored: await provider.updateNote(base.id, patch, { basedOn: basis.updatedAt }), copy: null };
    } catch (error) {
      if (!(error instanceof StaleNoteError) || round >= MERGE_ROUNDS) throw error;
      const stored = error.stored;
      const text = mergeLines(basis.content, content, stored.content);
      const name = writeTitle ? mergeLines(basis.title, title, stored.title) : ({ clean: true, text: stored.title } as const);
      if (!text.clean || !name.clean) return { stored, copy: await saveConflictCopy(provider, stored, snap.title, snap.content) };
      if (text.text === stored.content && name.text === stored.title) return { stored, copy: null };
      basis = stored;
      content = text.text;
      title = name.text;
    }
  }
}

/** The editing view a `NoteVersions` works for. */
export interface VersionedView {
  /** The id of the note shown, or null. */
  shownId(): string | null;
  /** The text and title the view shows now. */
  text(): string;
  title(): string;
  /** True while the view holds a change that no save has finished writing. */
  hasUnwritten(): boolean;
  /** Puts the stored note in: `text` and `title` are what the view must now show (no edit). */
  show(stored: Note, text: string, title: string): void;
  /**
   * True when showing `text` would change text the user has selected: their next key would
   * replace what they never saw. Such a stored version waits until the selection moves.
   */
  wouldTouchSelection(text: string): boolean;
  /** Another change was made in the view that must be saved (a merge of text typed during a save). */
  changed(): void;
  /** This page's text of the note was kept as `copy`. */
  keptAsCopy(copy: Note): void;
}

/** The versions one editing view knows of and the saves and follow-ups based on them. */
export interface NoteVersions {
  /** Records the stored version the view's text of that note now starts from. */
  remember(note: Note): void;
  /** The version the view's text of note `id` was edited from. */
  baseOf(id: string): Note | undefined;
  /** Writes one snapshot against its note's version and settles the view; resolves with the stored note. */
  write(snap: SaveSnapshot): Promise<Note>;
  /**
   * Keeps this page's copy of the snapshot in local storage (see `stashDraft`), for a page going
   * away; the copies of closed pages that this view took in and whose lines the snapshot holds
   * are dropped then, as this page's copy now keeps them. `running` for the copy renewed while
   * typing (see `UnsavedDraft`). False when local storage refused it.
   */
  stash(snap: SaveSnapshot, running?: boolean): boolean;
  /** The user moved the selection: a stored version held back for it is shown now. */
  selectionMoved(): void;
  /** Stops following other pages' writes. */
  dispose(): void;
}

/**
 * Creates the version keeping of one editing view; it follows the notes other pages store. `page`
 * names this page's copies of unsaved text (this page load's own id unless told).
 */
export function createNoteVersions(provider: () => DataProvider, view: VersionedView, writeTitle: boolean, page = PAGE_ID): NoteVersions {
  const versions = new Map<string, Note>();
  const remember = (note: Note) => void versions.set(note.id, note);
  // A stored version waits while the user has the text it changes selected.
  let heldBack = false;

  // The save of each note under way: a copy taken meanwhile may be typed on from what it stores.
  const writing = new Map<string, SaveSnapshot>();
  const write = async (snap: SaveSnapshot): Promise<Note> => {
    // The version the text was typed on is the one the snapshot was taken with: a save queued
    // behind another may run after the view took a newer version in.
    const base = snap.base ?? versions.get(snap.noteId);
    if (!base) throw new RangeError(`No stored version of note ${snap.noteId} is known to this view`);
    writing.set(snap.noteId, snap);
    let result: VersionedSaveResult;
    try {
      result = await saveVersioned(provider(), base, snap, writeTitle);
    } finally {
      if (writing.get(snap.noteId) === snap) writing.delete(snap.noteId);
    }
    const { stored, copy } = result;
    releaseHeld(stored.id, stored.content);
    if (view.shownId() !== snap.noteId) {
      remember(stored);
      return stored;
    }
    if (copy) view.keptAsCopy(copy);
    const text = view.text();
    const title = view.title();
    const untouched = text === snap.content && title === snap.title;
    if (untouched) {
      // The save took in another page's lines where the user has text selected: the view keeps
      // its text, on its old version, until the selection moves (the next save merges again).
      if (!copy && view.wouldTouchSelection(stored.content)) {
        heldBack = true;
        return stored;
      }
      remember(stored);
      view.show(stored, stored.content, writeTitle ? stored.title : title);
      return stored;
    }
    // Typed while the save was under way.
    if (!copy) {
      // The view's text is built on what it saved: the stored note is its version unless the
      // save took in another page's lines, which the next save merges from the old version.
      if (stored.content === snap.content && (!writeTitle || stored.title === snap.title)) remember(stored);
      return stored;
    }
    const extra = mergeLines(snap.content, text, stored.content);
    remember(stored);
    if (extra.clean) {
      view.show(stored, extra.text, title);
      view.changed();
    } else {
      // The copy takes everything typed here; the note stays as stored. Keys pressed while the
      // copy is written go into it too, before the view changes.
      let kept = text;
      await provider().updateNote(copy.id, { content: kept });
      while (view.shownId() === snap.noteId && view.text() !== kept) {
        kept = view.text();
        await provider().updateNote(copy.id, { content: kept });
      }
      if (view.shownId() === snap.noteId) view.show(stored, stored.content, writeTitle ? stored.title : view.title());
    }
    return stored;
  };

  // Another page stored the note: a view without unsaved changes takes it at once. One with
  // unsaved changes looks again once they are written (its save merges what it can).
  let followSeq = 0;
  let retry: ReturnType<typeof setTimeout> | undefined;

  const follow = () => {
    retry = undefined;
    const shown = view.shownId();
    if (!shown) return;
    if (view.hasUnwritten()) {
      retry ??= setTimeout(follow, FOLLOW_RETRY_MS);
      return;
    }
    const seq = ++followSeq;
    provider()
      .getNote(shown)
      .then((stored) => {
        if (seq !== followSeq || !stored || view.shownId() !== shown) return;
        if (view.hasUnwritten()) return follow();
        const known = versions.get(shown);
        if (known && known.updatedAt.getTime() === stored.updatedAt.getTime()) return;
        if (view.wouldTouchSelection(stored.content)) {
          heldBack = true;
          return;
        }
        remember(stored);
        view.show(stored, stored.content, writeTitle ? stored.title : view.title());
      })
      .catch((error: unknown) => reportFailure("Reading the note another page saved", error, { notice: false }));
  };
  const stop = onOtherPageWrite("notes", (id) => {
    if (id === undefined || id === view.shownId()) follow();
  });

  // Another page that closed while its last save was under way left its text as a copy in
  // local storage; its save may never land. While this view shows that note, it takes the
  // text in at once. The copy stays kept until a save of this view, or this page's own copy,
  // holds its lines: this page may go away before then too, even between a save landing and
  // this page hearing of it.
  const absorbed = new Map<string, { copy: KeptDraft; base: string }>();
  const releaseHeld = (noteId: string, content: string) => {
    for (const [key, { copy, base }] of absorbed) {
      if (copy.noteId !== noteId) continue;
      if (!holdsLinesOf(base, content, copy.content)) continue;
      dropDraft(copy);
      absorbed.delete(key);
    }
  };
  let adopting = Promise.resolve();
  let adoptRetry: ReturnType<typeof setTimeout> | undefined;
  // A copy to take in waits for this view to stand on the stored version: until its own change
  // is written, or the stored version it holds back for a selection is shown.
  let adoptWaits = false;
  const queueAdopt = () => {
    adoptRetry = undefined;
    adopting = adopting.then(adopt).catch((error: unknown) => reportFailure("Taking in the text another page left", error, { notice: false }));
  };
  let gone = false;
  const adopt = async () => {
    const shown = gone ? null : view.shownId();
    if (!shown) return;
    const found = await provider().getNote(shown);
    if (!found || view.shownId() !== shown) return;
    adoptWaits = false;
    // A page typing leaves a running copy; its saves bring its text here.
    const fresh = takeDrafts(found, page).filter((c) => !c.running && absorbed.get(c.key)?.copy.content !== c.content);
    if (fresh.length === 0) return follow();
    // Not kept anew under this page's key: that one holds this page's own text.
    if (versions.get(shown)?.updatedAt.getTime() !== found.updatedAt.getTime()) {
      // Merged onto the stored version, the copy would take this view's text apart from its own.
      adoptWaits = true;
      if (heldBack) return;
      if (!view.hasUnwritten()) follow();
      adoptRetry ??= setTimeout(queueAdopt, FOLLOW_RETRY_MS);
      return;
    }
    const { draft, sources, copy } = await restoreDraft(provider(), found, page, false);
    if (copy) view.keptAsCopy(copy);
    if (!draft || view.shownId() !== shown) return;
    const base = versions.get(shown);
    const merged = base?.updatedAt.getTime() === found.updatedAt.getTime() ? mergeLines(found.content, view.text(), draft.content) : null;
    if (merged?.clean) {
      // From here this view's own saving (and its copy when it closes) holds the text; each copy
      // it came from stays until then.
      view.show(found, merged.text, view.title());
      view.changed();
      for (const source of sources) absorbed.set(source.key, { copy: source, base: draftBase(source)?.content ?? found.content });
    } else {
      view.keptAsCopy(await saveConflictCopy(provider(), found, draft.title, draft.content));
      for (const source of sources) dropDraft(source);
    }
  };
  const onStorage = (event: StorageEvent) => {
    if (!isDraftStorageKey(event.key)) return;
    // A copy dropped: its page's save landed. A page closing then may never announce that save.
    if (event.newValue === null) return follow();
    if (isRunningDraftText(event.newValue)) return;
    queueAdopt();
  };
  if (typeof window !== "undefined") window.addEventListener("storage", onStorage);

  const dispose = () => {
    stop();
    if (typeof window !== "undefined") window.removeEventListener("storage", onStorage);
    clearTimeout(retry);
    clearTimeout(adoptRetry);
    adoptWaits = false;
    gone = true;
    followSeq++;
  };

  const stash = (snap: SaveSnapshot, running = false) => {
    // The saves this text was typed on from that may still land: this view's own under way, and
    // those of the closed pages whose copies it took in. Each stores its title where this view
    // writes titles, else the note keeps its own. And the version it was typed on itself: a later
    // save of the same text (a closed page's, landing late) changes nothing under it.
    const base = snap.base ?? versions.get(snap.noteId);
    const mark = (title: string, content: string) => noteFingerprint(writeTitle ? title : (base?.title ?? title), content);
    const under = writing.get(snap.noteId);
    const taken = [...absorbed.values()].filter(({ copy }) => copy.noteId === snap.noteId);
    const after = [...(under ? [mark(under.title, under.content)] : []), ...taken.map(({ copy }) => mark(copy.title, copy.content))];
    if (base) after.push(mark(base.title, base.content));
    if (!stashDraft(snap, snap.takenAt ?? Date.now(), page, after, running)) return false;
    releaseHeld(snap.noteId, snap.content);
    return true;
  };

  const selectionMoved = () => {
    if (!heldBack) return;
    heldBack = false;
    follow();
    if (adoptWaits) adoptRetry ??= setTimeout(queueAdopt, FOLLOW_RETRY_MS);
  };

  return { remember, baseOf: (id) => versions.get(id), write, stash, selectionMoved, dispose };
}

/** What `restoreDraft` found for a note just loaded. */
export interface RestoredDraft {
  /** Text and title to put into the view and save: made from the loaded version. */
  draft: KeptDraft | null;
  /** The kept copies the draft is made of (one, or several merged). */
  sources: KeptDraft[];
  /** A copy made from an older version, saved as a conflicted copy instead. */
  copy: Note | null;
}

/**
 * The unsaved copies closed pages left of `found` (those of page `except`, the caller's, aside): put back
 * when made from the stored version (or typed on from the save that stored it, see `after`),
 * or merged line by line onto it from the version they were typed on (see `draftBase`); several
 * such copies merged line by line; else kept as conflicted copies, so that no page's text is
 * lost. A merged text is kept as the caller's copy until its save lands, unless `keep` is false
 * (the caller then keeps the sources until its own save or copy holds them). A running copy is
 * left to its page while that page is open: its saves bring the text.
 */
export async function restoreDraft(provider: DataProvider, found: Note, except?: string, keep = true): Promise<RestoredDraft> {
  const version = found.updatedAt.getTime();
  let draft: KeptDraft | null = null;
  // The kept copies the draft is made of; when it is not one of them as kept, it is kept anew.
  const sources: KeptDraft[] = [];
  let remade = false;
  let copy: Note | null = null;
  // Made once, and only for a copy that needs it: it reads the whole text.
  let storedMark: string | undefined;
  const copies = takeDrafts(found, except);
  const open = copies.some((k) => k.running) ? await openPages() : null;
  for (const kept of copies.filter((k) => !(k.running && k.page !== null && open?.has(k.page)))) {
    // A copy typed on from a save that landed after it was taken (its page's own, or a closed
    // page's it took in), that save being what is stored now.
    const after = kept.after !== undefined && kept.after.includes((storedMark ??= noteFingerprint(found.title, found.content)));
    let current = kept.basedOn === undefined || kept.basedOn === version || after;
    let text = { title: kept.title, content: kept.content };
    let rebased = false;
    if (!current) {
      // Typed on an older version that the copy can rebuild: merged onto the stored one.
      const onto = rebaseDraft(kept, found);
      if (onto && onto.content === found.content && onto.title === found.title) {
        dropDraft(kept);
        continue;
      }
      if (onto) [current, text, rebased] = [true, onto, true];
    }
    if (current && !draft) {
      draft = { ...kept, ...text };
      sources.push(kept);
      remade = rebased;
      continue;
    }
    if (current && draft) {
      const lines = mergeLines(found.content, draft.content, text.content);
      const title: string | null = text.title === found.title || text.title === draft.title ? draft.title : draft.title === found.title ? text.title : null;
      if (lines.clean && title !== null) {
        sources.push(kept);
        remade = true;
        draft = { ...draft, title, content: lines.text };
        continue;
      }
    }
    const made = await saveConflictCopy(provider, found, kept.title, kept.content);
    copy ??= made;
    dropDraft(kept);
  }
  if (draft && remade && keep) {
    const at = Date.now();
    stashDraft({ noteId: found.id, title: draft.title, content: draft.content, basedOn: version, base: found }, at, except);
    for (const kept of sources) dropDraft(kept);
    draft = { ...draft, key: draftKey(found.id, except), at, basedOn: version };
    return { draft, sources: [draft], copy };
  }
  return { draft, sources: draft ? sources : [], copy };
}

/** The copy's text merged onto `found` from the version it was typed on, or null where that cannot be done. */
function rebaseDraft(kept: KeptDraft, found: Note): { title: string; content: string } | null {
  const base = draftBase(kept);
  if (!base) return null;
  const content = mergeLines(base.content, kept.content, found.content);
  const title = mergeLines(base.title, kept.title, found.title);
  return content.clean && title.clean ? { title: title.text, content: content.text } : null;
}
