import { afterEach, describe, expect, it } from "vitest";
import { settleDraft, stashDraft, takeDraft, UNSAVED_DRAFTS_KEY } from "./unsaved-drafts";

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
    expect(localStorage.getItem(UNSAVED_DRAFTS_KEY) !== null).toBe(kept);
  });

  it("is settled only by a save of the same text", () => {
    stashDraft({ noteId: "n", title: "T", content: "v2" }, 2000);
    settleDraft({ noteId: "n", title: "T", content: "v1" });
    expect(takeDraft(stored)?.content).toBe("v2");
    settleDraft({ noteId: "n", title: "T", content: "v2" });
    expect(takeDraft(stored)).toBeNull();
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
