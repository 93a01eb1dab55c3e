import { afterEach, describe, expect, it, vi } from "vitest";
import { onConflictCopy } from "../core/conflict-copies";
import { MemoryProvider } from "../core/memory-provider";
import type { Note } from "../core/records";
import { WRITE_CHANNEL } from "../core/store-writes";
import { createNoteVersions, restoreDraft, saveVersioned, type VersionedView } from "./versioned-save";
import { changesSelectedText } from "./follow-text";
import { releasePresence } from "../core/page-presence";
import { draftKey, hasDraft, noteFingerprint, stashDraft } from "./unsaved-drafts";

async function store() {
  const p = new MemoryProvider();
  await p.init();
  return p;
}

const lines = (...l: string[]) => l.join("\n");

afterEach(() => vi.useRealTimers());

describe("saveVersioned", () => {
  it("writes over its own version, and merges lines another page changed meanwhile", async () => {
    const p = await store();
    const base = await p.createNote({ title: "Plan", content: lines("a", "b", "c") });
    const other = await p.updateNote(base.id, { content: lines("a", "b", "c by the other") });
    const { stored, copy } = await saveVersioned(p, base, { noteId: base.id, title: "Plan", content: lines("a by me", "b", "c") }, true);
    expect(copy).toBeNull();
    expect(stored.content).toBe(lines("a by me", "b", "c by the other"));
    expect(stored.updatedAt.getTime()).toBeGreaterThan(other.updatedAt.getTime());
    expect(await p.getNote(base.id)).toEqual(stored);
  });

  it("keeps the stored note and saves its own text as a conflicted copy in the same folder with the same tags", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date(2026, 11, 17, 9, 5) });
    const p = await store();
    const tag = await p.createTag("idea");
    const base = await p.createNote({ title: "Plan", content: "one", folderId: "work", tagIds: [tag.id], dailyDate: "2026-12-17" });
    const theirs = await p.updateNote(base.id, { content: "one, theirs" });
    const heard: unknown[] = [];
    const stop = onConflictCopy((c) => heard.push(c));
    const { stored, copy } = await saveVersioned(p, base, { noteId: base.id, title: "Plan", content: "one, mine" }, false);
    expect(stored).toEqual(theirs);
    expect(await p.getNote(base.id)).toEqual(theirs);
    expect(copy).toMatchObject({ title: "Plan (conflicted copy 2026-12-17 09:05)", content: "one, mine", folderId: "work", tagIds: [tag.id], dailyDate: null });
    expect((await p.getDailyNote("2026-12-17"))!.id).toBe(base.id);
    // Other pages hear of it on the channel (this page's own listener does too in one process).
    await vi.waitFor(() => expect(heard).toEqual([{ noteId: base.id, copyId: copy!.id, copyTitle: copy!.title }]));
    stop();
  });

  it("merges the title like a line and refuses two different titles", async () => {
    const p = await store();
    const base = await p.createNote({ title: "Plan", content: "x" });
    await p.updateNote(base.id, { title: "Their plan" });
    expect((await saveVersioned(p, base, { noteId: base.id, title: "Plan", content: "y" }, true)).stored).toMatchObject({ title: "Their plan", content: "y" });
    const next = (await p.getNote(base.id))!;
    await p.updateNote(base.id, { title: "A" });
    expect((await saveVersioned(p, next, { noteId: base.id, title: "B", content: "y" }, true)).copy?.title).toMatch(/^B \(conflicted copy /);
  });
});

/** A view over a plain string, as the pages' editors are. */
function plainView(shown: Note) {
  const state = { note: shown, text: shown.content, title: shown.title, unwritten: false, changed: 0, copies: [] as Note[], selected: [] as { from: number; to: number }[] };
  const view: VersionedView = {
    shownId: () => state.note.id,
    text: () => state.text,
    title: () => state.title,
    hasUnwritten: () => state.unwritten,
    show: (stored, text, title) => Object.assign(state, { note: stored, text, title, selected: [] }),
    wouldTouchSelection: (text) => changesSelectedText(state.text, text, state.selected),
    changed: () => state.changed++,
    keptAsCopy: (copy) => state.copies.push(copy),
  };
  return { state, view };
}

/** A view showing a new note "N" of `content`, and the versions it keeps, following the note from its stored version. */
async function followedNote(content: string) {
  const p = await store();
  const note = await p.createNote({ title: "N", content });
  const { state, view } = plainView(note);
  const versions = createNoteVersions(() => p, view, true);
  versions.remember(note);
  return { p, note, state, view, versions };
}

describe("createNoteVersions", () => {
  it("chains saves on the version each returned, so its own saves never conflict", async () => {
    const { p, note, state, versions } = await followedNote("");
    for (const text of ["a", "a b", "a b c"]) {
      state.text = text;
      await versions.write({ noteId: note.id, title: "N", content: text });
    }
    expect(state.copies).toEqual([]);
    expect((await p.getNote(note.id))!.content).toBe("a b c");
    versions.dispose();
  });

  it("takes text typed during a save that came back with a conflicted copy into the copy when it cannot merge", async () => {
    const p = await store();
    const note = await p.createNote({ title: "N", content: lines("a", "b") });
    await p.updateNote(note.id, { content: lines("a theirs", "b") });
    const { state, view } = plainView(note);
    const versions = createNoteVersions(() => p, view, true);
    versions.remember(note);
    state.text = lines("a mine", "b");
    const saving = versions.write({ noteId: note.id, title: "N", content: state.text });
    state.text = lines("a mine, more", "b");
    await saving;
    expect(state.copies).toHaveLength(1);
    expect((await p.getNote(state.copies[0].id))!.content).toBe(lines("a mine, more", "b"));
    expect(state.text).toBe(lines("a theirs", "b"));
    versions.dispose();
  });

  it("follows another page's save of the shown note unless its own change is unwritten", async () => {
    const { p, note, state, versions } = await followedNote("old");
    const otherPage = new BroadcastChannel(WRITE_CHANNEL);
    state.unwritten = true;
    await p.updateNote(note.id, { content: "from the other page", title: "M" });
    otherPage.postMessage({ store: "notes", id: note.id, from: "another page" });
    await new Promise((r) => setTimeout(r, 50));
    expect(state.text).toBe("old");
    // Once its own change is written, the view looks again.
    state.unwritten = false;
    await vi.waitFor(() => expect([state.text, state.title]).toEqual(["from the other page", "M"]));
    // A write announced for another note is not followed.
    await p.updateNote(note.id, { content: "quiet" });
    otherPage.postMessage({ store: "notes", id: "another note", from: "another page" });
    await new Promise((r) => setTimeout(r, 50));
    expect(state.text).toBe("from the other page");
    otherPage.close();
    versions.dispose();
  });
});

describe("createNoteVersions while the user has text selected", () => {
  // The user selected the line and is about to type over it; another page's save of that line
  // arrives first. Shown at once, the selection would cover text the user never saw.
  it.each([
    ["another page rewrote the selected line: held back until the selection moves", lines("a", "B theirs", "c"), true],
    ["another page changed another line: shown at once", lines("a", "b", "c theirs"), false],
  ])("%s", async (_name, theirs, held) => {
    const { p, note, state, versions } = await followedNote(lines("a", "b", "c"));
    state.selected = [{ from: 2, to: 3 }];
    const otherPage = new BroadcastChannel(WRITE_CHANNEL);
    await p.updateNote(note.id, { content: theirs });
    otherPage.postMessage({ store: "notes", id: note.id, from: "another page" });
    if (held) {
      await new Promise((r) => setTimeout(r, 50));
      expect(state.text).toBe(lines("a", "b", "c"));
      state.selected = [];
      versions.selectionMoved();
    }
    await vi.waitFor(() => expect(state.text).toBe(theirs));
    expect(state.copies).toEqual([]);
    otherPage.close();
    versions.dispose();
  });

  it("saves a line typed over a held-back version as a conflicted copy, keeping the other page's line in the note", async () => {
    const { p, note, state, versions } = await followedNote(lines("a", "b", "c"));
    state.selected = [{ from: 2, to: 3 }];
    const otherPage = new BroadcastChannel(WRITE_CHANNEL);
    await p.updateNote(note.id, { content: lines("a", "Alpha sentence.", "c") });
    otherPage.postMessage({ store: "notes", id: note.id, from: "another page" });
    await new Promise((r) => setTimeout(r, 50));
    // The key replaces the selection the user saw.
    state.text = lines("a", "Beta sentence.", "c");
    state.selected = [];
    await versions.write({ noteId: note.id, title: "N", content: state.text });
    expect(state.copies.map((c) => c.content)).toEqual([lines("a", "Beta sentence.", "c")]);
    expect((await p.getNote(note.id))!.content).toBe(lines("a", "Alpha sentence.", "c"));
    expect(state.text).toBe(lines("a", "Alpha sentence.", "c"));
    otherPage.close();
    versions.dispose();
  });

  it("keeps its own saved text shown while the other page's lines its save took in would change the selection", async () => {
    const { p, note, state, view, versions } = await followedNote(lines("a", "b", "c"));
    await p.updateNote(note.id, { content: lines("a", "b", "C theirs") });
    state.text = lines("a mine", "b", "c");
    // Selected the third line while the save was under way.
    state.selected = [{ from: 9, to: 10 }];
    view.hasUnwritten = () => false;
    await versions.write({ noteId: note.id, title: "N", content: state.text });
    expect((await p.getNote(note.id))!.content).toBe(lines("a mine", "b", "C theirs"));
    expect(state.text).toBe(lines("a mine", "b", "c"));
    state.selected = [];
    versions.selectionMoved();
    await vi.waitFor(() => expect(state.text).toBe(lines("a mine", "b", "C theirs")));
    versions.dispose();
  });

  it("writes a snapshot against the version it was taken with, not one the view took in while it waited", async () => {
    const { p, note, state, versions } = await followedNote(lines("a", "b", "c"));
    const snap = { noteId: note.id, title: "N", content: lines("a mine", "b", "c"), base: note };
    // Meanwhile the view took in another page's version, which is now its own.
    const theirs = await p.updateNote(note.id, { content: lines("a", "b", "c theirs") });
    versions.remember(theirs);
    await versions.write(snap);
    // Written over the version it names, the snapshot would have undone the other page's line.
    expect((await p.getNote(note.id))!.content).toBe(lines("a mine", "b", "c theirs"));
    expect(state.copies).toEqual([]);
    versions.dispose();
  });
});

/** Leaves `theirs` as the copy of a page that closed on `note`, and tells the views of this page, as the browser does. */
function leaveClosedPageCopy(note: Note, theirs: string): string {
  stashDraft({ noteId: note.id, title: "N", content: theirs, basedOn: note.updatedAt.getTime() }, Date.now(), "closed-page");
  const key = draftKey(note.id, "closed-page");
  window.dispatchEvent(new StorageEvent("storage", { key, newValue: localStorage.getItem(key) }));
  return key;
}

describe("createNoteVersions with a copy another page left", () => {
  afterEach(() => localStorage.clear());

  // The other page closed before its save landed: its copy in local storage is all there is of its text.
  it.each([
    ["no change of its own: takes the other text", lines("a", "b", "c"), lines("a", "b", "c theirs"), lines("a", "b", "c theirs"), 0],
    ["its own change on another line: merges both", lines("a mine", "b", "c"), lines("a", "b", "c theirs"), lines("a mine", "b", "c theirs"), 0],
    ["its own change on the same line: keeps the other text as a copy", lines("a", "b", "c mine"), lines("a", "b", "c theirs"), lines("a", "b", "c mine"), 1],
  ])("%s", async (_name, mine, theirs, shown, copies) => {
    const p = await store();
    const note = await p.createNote({ title: "N", content: lines("a", "b", "c") });
    const { state, view } = plainView(note);
    state.text = mine;
    const versions = createNoteVersions(() => p, view, true);
    versions.remember(note);
    leaveClosedPageCopy(note, theirs);
    await vi.waitFor(() => expect(state.changed + state.copies.length).toBe(1));
    expect(state.text).toBe(shown);
    expect(state.copies).toHaveLength(copies);
    if (copies) {
      expect((await p.getNote(state.copies[0].id))!.content).toBe(theirs);
      expect(hasDraft(note.id)).toBe(false);
    } else {
      // A merged text is this view's to save now; the other page's copy stays until that save lands.
      expect(hasDraft(note.id)).toBe(true);
      await versions.write({ noteId: note.id, title: "N", content: state.text });
      expect(hasDraft(note.id)).toBe(false);
    }
    versions.dispose();
  });
});

describe("createNoteVersions and a page that closed as its save landed", () => {
  afterEach(() => localStorage.clear());

  // Its announcement of the save never came; only the storage events of its copy reached this page.
  it.each([
    ["hears its copy taken away", (key: string) => ({ key, newValue: null })],
    ["hears of its copy once it is gone again", (key: string) => ({ key, newValue: "{}" })],
  ])("shows the stored note when it %s", async (_name, event) => {
    const { p, note, state, versions } = await followedNote(lines("a", "b"));
    const theirs = lines("a", "b theirs");
    stashDraft({ noteId: note.id, title: "N", content: theirs, basedOn: note.updatedAt.getTime() }, Date.now(), "closed-page");
    await p.updateNote(note.id, { content: theirs }, { basedOn: note.updatedAt });
    const key = draftKey(note.id, "closed-page");
    localStorage.removeItem(key);
    window.dispatchEvent(new StorageEvent("storage", event(key)));
    await vi.waitFor(() => expect(state.text).toBe(theirs));
    expect(state.copies).toEqual([]);
    versions.dispose();
  });
});

describe("createNoteVersions going away after taking in a closed page's copy", () => {
  afterEach(() => localStorage.clear());

  it("keeps the taken-in lines in its own copy alone, so a reload after its last save landed makes no conflicted copy", async () => {
    const { p, note, state, versions } = await followedNote(lines("a", "b", "c"));
    const theirs = leaveClosedPageCopy(note, lines("a", "b", "c theirs"));
    await vi.waitFor(() => expect(state.text).toBe(lines("a", "b", "c theirs")));

    // Typed, then the page goes away at once: its copy holds the other page's lines too.
    const typed = lines("a", "b mine", "c theirs");
    versions.stash({ noteId: note.id, title: "N", content: typed, basedOn: note.updatedAt.getTime() });
    expect(localStorage.getItem(theirs)).toBeNull();
    expect(localStorage.getItem(draftKey(note.id))).not.toBeNull();
    // Its last save lands though the page never hears of it; the next page opens the note.
    const stored = await p.updateNote(note.id, { content: typed });
    const { draft, copy } = await restoreDraft(p, stored, "next-page");
    expect({ draft, copy }).toEqual({ draft: null, copy: null });
    expect((await p.getNotes()).map((n) => n.content)).toEqual([typed]);
    versions.dispose();
  });

  it("marks its copy with the save under way, so the next page puts it back once that save is what is stored", async () => {
    const { p, note, state, versions } = await followedNote("a");
    let land = () => {};
    const update = p.updateNote.bind(p);
    vi.spyOn(p, "updateNote").mockImplementationOnce((...args) => new Promise((resolve) => (land = () => resolve(update(...args)))));
    const saving = versions.write({ noteId: note.id, title: "N", content: lines("a", "b"), basedOn: note.updatedAt.getTime() });
    // The page goes away with more typed while that save is under way.
    state.text = lines("a", "b", "c");
    versions.stash({ noteId: note.id, title: "N", content: state.text, basedOn: note.updatedAt.getTime() });
    const kept = JSON.parse(localStorage.getItem(draftKey(note.id))!);
    expect(kept.after).toEqual([noteFingerprint("N", lines("a", "b")), noteFingerprint("N", "a")]);
    land();
    const stored = await saving;
    const { draft, copy } = await restoreDraft(p, stored, "next-page");
    expect({ content: draft?.content, copy }).toEqual({ content: lines("a", "b", "c"), copy: null });
    // With no save under way, a copy carries only the mark of the version it was typed on.
    versions.stash({ noteId: note.id, title: "N", content: "d", basedOn: stored.updatedAt.getTime() });
    expect(JSON.parse(localStorage.getItem(draftKey(note.id))!).after).toEqual([noteFingerprint("N", lines("a", "b"))]);
    versions.dispose();
  });

  it("marks its copy with the closed page's text it took in, so the next page puts it back once that page's late save is what is stored", async () => {
    const { p, note, state, versions } = await followedNote(lines("a", "b", "c"));
    leaveClosedPageCopy(note, lines("a", "b", "c theirs"));
    await vi.waitFor(() => expect(state.text).toBe(lines("a", "b", "c theirs")));
    const typed = lines("a", "b mine", "c theirs");
    versions.stash({ noteId: note.id, title: "N", content: typed, basedOn: note.updatedAt.getTime() });
    // The closed page's save lands after all, once this page is gone too.
    const stored = await p.updateNote(note.id, { content: lines("a", "b", "c theirs") });
    const { draft, copy } = await restoreDraft(p, stored, "next-page");
    expect({ content: draft?.content, copy }).toEqual({ content: typed, copy: null });
    versions.dispose();
  });

  it("marks its copy with the version it was typed on, so the next page puts it back after a later save of that same text", async () => {
    const { p, note, versions } = await followedNote(lines("a", "b", "c theirs"));
    const typed = lines("a", "b mine", "c theirs");
    versions.stash({ noteId: note.id, title: "N", content: typed, basedOn: note.updatedAt.getTime() });
    // A closed page's save of the text this page already had lands once this page is gone too.
    const stored = await p.updateNote(note.id, { content: note.content });
    expect(stored.updatedAt.getTime()).toBeGreaterThan(note.updatedAt.getTime());
    const { draft, copy } = await restoreDraft(p, stored, "next-page");
    expect({ content: draft?.content, copy }).toEqual({ content: typed, copy: null });
    // A later save of other text is a change under the copy: it is kept as a conflicted copy.
    versions.stash({ noteId: note.id, title: "N", content: typed, basedOn: note.updatedAt.getTime() });
    const changed = await p.updateNote(note.id, { content: lines("a", "b other", "c theirs") });
    expect((await restoreDraft(p, changed, "next-page")).copy?.content).toBe(typed);
    versions.dispose();
  });

  it("keeps a closed page's copy whose lines its own copy no longer holds", async () => {
    const { note, state, versions } = await followedNote(lines("a", "b", "c"));
    const theirs = leaveClosedPageCopy(note, lines("a", "b", "c theirs"));
    await vi.waitFor(() => expect(state.text).toBe(lines("a", "b", "c theirs")));
    versions.stash({ noteId: note.id, title: "N", content: lines("a", "b", "c other"), basedOn: note.updatedAt.getTime() });
    expect(localStorage.getItem(theirs)).not.toBeNull();
    versions.dispose();
  });
});

describe("restoreDraft", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["made from the loaded version: put back", 0, undefined, true],
    ["made from an older version: kept as a conflicted copy", -1, undefined, false],
    // Its page's own save, under way when the copy was taken, landed after it.
    ["made from an older version while the save now stored was under way: put back", -1, [noteFingerprint("Plan", "stored")], true],
    ["made from an older version while another save was under way: kept as a conflicted copy", -1, [noteFingerprint("Plan", "other")], false],
  ])("a copy left by a closed page %s", async (_name, versionShift, after, putBack) => {
    const p = await store();
    const note = await p.createNote({ title: "Plan", content: "stored", folderId: "f" });
    const typed = "typed before closing";
    stashDraft({ noteId: note.id, title: "Plan", content: typed, basedOn: note.updatedAt.getTime() + versionShift }, Date.now(), undefined, after);
    const { draft, copy } = await restoreDraft(p, note);
    expect(draft?.content ?? null).toBe(putBack ? typed : null);
    expect(copy ? { content: copy.content, folderId: copy.folderId } : null).toEqual(putBack ? null : { content: typed, folderId: "f" });
    expect((await p.getNote(note.id))!.content).toBe("stored");
    // A copy put back stays until its text is saved; one kept apart is used up.
    expect(hasDraft(note.id)).toBe(putBack);
  });

  // Two pages closed on the note inside one save delay; neither save landed.
  it.each([
    ["on different lines: both texts put back as one", lines("a from A", "b", "c"), lines("a", "b", "c from B"), lines("a from A", "b", "c from B"), null],
    ["on the same line: the first put back, the second kept as a conflicted copy", lines("a from A", "b", "c"), lines("a from B", "b", "c"), lines("a from A", "b", "c"), lines("a from B", "b", "c")],
  ])("copies two closed pages left %s", async (_name, fromA, fromB, putBack, copied) => {
    const p = await store();
    const note = await p.createNote({ title: "Plan", content: lines("a", "b", "c") });
    const basedOn = note.updatedAt.getTime();
    stashDraft({ noteId: note.id, title: "Plan", content: fromA, basedOn }, 1000, "page-a");
    stashDraft({ noteId: note.id, title: "Plan", content: fromB, basedOn }, 2000, "page-b");
    const { draft, copy } = await restoreDraft(p, note);
    expect(draft?.content).toBe(putBack);
    expect(copy?.content ?? null).toBe(copied);
    // What was put back stays kept until it is saved; nothing else is left to take twice.
    expect(hasDraft(note.id)).toBe(true);
    const again = await restoreDraft(p, note);
    expect([again.draft?.content, again.copy]).toEqual([putBack, null]);
  });

  // A page renews a running copy while its user types; a page opened meanwhile leaves it to that
  // page's own saves, and takes it once that page is gone (it crashed before its save).
  it.each([
    ["its page still open: left to it", true, null],
    ["its page gone: put back", false, "typed while the other page was open"],
  ])("a running copy %s", async (_name, open, putBack) => {
    const held = new Set<string>();
    vi.stubGlobal("navigator", Object.assign(Object.create(navigator) as Navigator, {
      locks: {
        request: (name: string, fn: () => Promise<unknown>) => (held.add(name), fn().finally(() => held.delete(name))),
        query: async () => ({ held: [...held].map((name) => ({ name })) }),
      },
    }));
    try {
      const p = await store();
      const note = await p.createNote({ title: "Plan", content: "stored" });
      const snap = { noteId: note.id, title: "Plan", content: "typed while the other page was open", basedOn: note.updatedAt.getTime(), base: note };
      stashDraft(snap, Date.now(), "typing-page", undefined, true);
      if (!open) {
        releasePresence("typing-page");
        await vi.waitFor(() => expect(held.size).toBe(0));
      }
      const { draft } = await restoreDraft(p, note);
      expect(draft?.content ?? null).toBe(putBack);
      expect(hasDraft(note.id)).toBe(true);
    } finally {
      releasePresence("typing-page");
      vi.unstubAllGlobals();
    }
  });

  // The page closed before its save landed; another page's save of the note landed meanwhile.
  // The copy carries what its version had where it differs, so it is merged onto the stored note.
  it.each([
    ["on another line: merged onto it", lines("a", "b", "c from B"), lines("a from A", "b", "c from B"), null],
    ["on a neighbouring line: merged onto it", lines("a", "b from B", "c"), lines("a from A", "b from B", "c"), null],
    ["on the same line: kept as a conflicted copy", lines("a from B", "b", "c"), null, lines("a from A", "b", "c")],
    ["the same text: nothing left to put back", lines("a from A", "b", "c"), null, null],
  ])("a copy typed on an older version than the stored one, the stored change %s", async (_name, stored, putBack, copied) => {
    const p = await store();
    const base = await p.createNote({ title: "Plan", content: lines("a", "b", "c") });
    stashDraft({ noteId: base.id, title: "Plan", content: lines("a from A", "b", "c"), basedOn: base.updatedAt.getTime(), base }, Date.now(), "page-a");
    const found = await p.updateNote(base.id, { content: stored });
    const { draft, copy } = await restoreDraft(p, found);
    expect(draft?.content ?? null).toBe(putBack);
    expect(copy?.content ?? null).toBe(copied);
    expect(hasDraft(base.id)).toBe(putBack !== null);
  });
});
