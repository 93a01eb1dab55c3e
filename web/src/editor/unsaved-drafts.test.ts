import { afterEach, describe, expect, it } from "vitest";
import { dropDraft, hasDraft, settleDraft, stashDraft, takeDrafts, UNSAVED_DRAFTS_KEY } from "./unsaved-drafts";

/** The oldest copy kept of a note, without its entry key, or null. */
function takeDraft(note: { id: string; title: string; content: string; updatedAt: Date }) {
  const [first] = takeDrafts(note);
  if (!first) return null;
  const { key: _key, noteId: _noteId, page: _page, ...draft } = first;
  return draft;
}


describe("unsaved drafts", () => {
  afterEach(() => localStorage.clear());
  const stored = { id: "n", title: "T", content: "old", updatedAt: new Date(1000) };

  it.each<[string, { title: string; content: string; at: number }, boolean]>([
    ["newer different text is put back", { title: "T", content: "new", at: 2000 }, true],
    ["a title change alone is put back", { title: "T2", content: "old", at: 2000 }, true],
    ["text the store already holds is dropped", { title: "T", content: "old", at: 2000 }, false],
    ["a copy older than the last save is dropped", { title: "T", content: "new", at: 500 }, false],
  ])("%s", (_name, draft, kept) => {
    stashDraft({ noteId: "n", title: draft.title, content: draft.content }, draft.at);
    expect(takeDraft(stored)).toEqual(kept ? draft : null);
    expect(localStorage.length > 0).toBe(kept);
  });

  it("is settled only by a save of the same text", () => {
    stashDraft({ noteId: "n", title: "T", content: "v2" }, 2000);
    settleDraft({ noteId: "n", title: "T", content: "v1" });
    expect(takeDraft(stored)?.content).toBe("v2");
    settleDraft({ noteId: "n", title: "T", content: "v2" });
    expect(takeDraft(stored)).toBeNull();
  });

  it("drops this page's own copy taken before a save that landed, and no other page's", () => {
    // Copies kept while typing: the page's text only grows from its copy to its next save.
    stashDraft({ noteId: "n", title: "T", content: "mine so far" }, 2000, "A");
    stashDraft({ noteId: "n", title: "T", content: "theirs" }, 1500, "B");
    settleDraft({ noteId: "n", title: "T", content: "mine so far, and more", takenAt: 1999 }, "A");
    expect(takeDrafts(stored).map((d) => d.content)).toEqual(["theirs", "mine so far"]);
    settleDraft({ noteId: "n", title: "T", content: "mine so far, and more", takenAt: 2000 }, "A");
    expect(takeDrafts(stored).map((d) => d.content)).toEqual(["theirs"]);
  });

  it("keeps each page's copy of one note, and reads copies older versions kept by the note id alone", () => {
    localStorage.setItem(UNSAVED_DRAFTS_KEY, JSON.stringify({ n: { title: "T", content: "from an older page", at: 1500 } }));
    stashDraft({ noteId: "n", title: "T", content: "from page B" }, 2500, "B");
    stashDraft({ noteId: "n", title: "T", content: "from page A" }, 2000, "A");
    stashDraft({ noteId: "n", title: "T", content: "from page A, later" }, 3000, "A");
    expect(takeDrafts(stored).map((d) => d.content)).toEqual(["from an older page", "from page B", "from page A, later"]);
    expect(takeDrafts(stored, "A").map((d) => d.content)).toEqual(["from an older page", "from page B"]);
    settleDraft({ noteId: "n", title: "T", content: "from page B" });
    settleDraft({ noteId: "n", title: "T", content: "from an older page" });
    expect(takeDrafts(stored).map((d) => d.content)).toEqual(["from page A, later"]);
    expect(localStorage.getItem(UNSAVED_DRAFTS_KEY)).toBeNull();
  });

  it("drops a taken copy only while its page has not replaced it", () => {
    stashDraft({ noteId: "n", title: "T", content: "first" }, 2000, "A");
    const [taken] = takeDrafts(stored);
    stashDraft({ noteId: "n", title: "T", content: "second" }, 2100, "A");
    dropDraft(taken);
    expect(takeDrafts(stored).map((d) => d.content)).toEqual(["second"]);
    dropDraft(takeDrafts(stored)[0]);
    expect(hasDraft("n")).toBe(false);
  });

  it.each<[string, string]>([
    ["text that is not JSON", "{not json"],
    ["a JSON list", '[{"title":"T","content":"new","at":2000}]'],
    ["a JSON text", '"n"'],
    ["an entry that is not a record", '{"n": "new"}'],
    ["a title of the wrong kind", '{"n": {"title": 1, "content": "new", "at": 2000}}'],
    ["a time given as text", '{"n": {"title": "T", "content": "new", "at": "2000"}}'],
    ["a huge unreadable value", "{" + "x".repeat(2_000_000)],
  ])("reads %s as no draft, keeps the other notes' copies and stores the next copy", (_name, bad) => {
    const other = { title: "O", content: "kept", at: 3000 };
    const raw = bad.startsWith("{\"n\"") ? bad.replace(/}$/, `, "o": ${JSON.stringify(other)}}`) : bad;
    localStorage.setItem(UNSAVED_DRAFTS_KEY, raw);
    expect(takeDraft(stored)).toBeNull();
    if (raw !== bad) expect(takeDraft({ id: "o", title: "O", content: "stored", updatedAt: new Date(1000) })).toEqual(other);
    stashDraft({ noteId: "n", title: "T", content: "typed" }, 2000);
    expect(takeDraft(stored)).toEqual({ title: "T", content: "typed", at: 2000 });
  });

  it("reads corrupted storage as no drafts", () => {
    localStorage.setItem(UNSAVED_DRAFTS_KEY, "{not json");
    expect(takeDraft(stored)).toBeNull();
    localStorage.setItem(UNSAVED_DRAFTS_KEY, JSON.stringify({ n: { title: 1 } }));
    expect(takeDraft(stored)).toBeNull();
  });
});
