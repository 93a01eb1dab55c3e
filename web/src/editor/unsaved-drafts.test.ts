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

  it("reads corrupted storage as no drafts", () => {
    localStorage.setItem(UNSAVED_DRAFTS_KEY, "{not json");
    expect(takeDraft(stored)).toBeNull();
    localStorage.setItem(UNSAVED_DRAFTS_KEY, JSON.stringify({ n: { title: 1 } }));
    expect(takeDraft(stored)).toBeNull();
  });
});
