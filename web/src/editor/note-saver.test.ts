import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createNoteSaver, SAVE_RETRY_MS, type SaveSnapshot } from "./note-saver";
import { settleDraft, takeDrafts } from "./unsaved-drafts";

/** The oldest copy kept of a note, without its entry key, or null. */
function takeDraft(note: { id: string; title: string; content: string; updatedAt: Date }) {
  const [first] = takeDrafts(note);
  if (!first) return null;
  const { key: _key, noteId: _noteId, ...draft } = first;
  return draft;
}


describe("note saver", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup(write: (s: SaveSnapshot) => Promise<void>) {
    let text = "a";
    const saver = createNoteSaver({ snapshot: () => ({ noteId: "n", title: "t", content: text }), write });
    return { saver, type: (t: string) => ((text = t), saver.changed()) };
  }

  it("saves once, 500 ms after the last change", async () => {
    const writes: string[] = [];
    const { type } = setup(async (s) => void writes.push(s.content));
    type("ab");
    await vi.advanceTimersByTimeAsync(400);
    type("abc");
    await vi.advanceTimersByTimeAsync(499);
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toEqual(["abc"]);
  });

  it("writes saves in order even when an earlier write is slow", async () => {
    const writes: string[] = [];
    const { saver, type } = setup(
      (s) => new Promise((r) => setTimeout(() => r(void writes.push(s.content)), s.content === "first" ? 300 : 10)),
    );
    type("first");
    void saver.flush();
    type("second");
    void saver.flush();
    await vi.advanceTimersByTimeAsync(400);
    expect(writes).toEqual(["first", "second"]);
  });

  it("keeps changes unsaved after a failed write so the next flush retries", async () => {
    let fail = true;
    const writes: string[] = [];
    const { saver, type } = setup(async (s) => {
      if (fail) throw new Error("quota");
      writes.push(s.content);
    });
    type("x");
    await saver.flush();
    expect(saver.isDirty()).toBe(true);
    fail = false;
    await saver.flush();
    expect(writes).toEqual(["x"]);
    expect(saver.hasUnwritten()).toBe(false);
  });

  it("flush with nothing changed writes nothing; saveNow always writes", async () => {
    const writes: string[] = [];
    const { saver } = setup(async (s) => void writes.push(s.content));
    await saver.flush();
    expect(writes).toEqual([]);
    await saver.saveNow();
    expect(writes).toEqual(["a"]);
  });

  it("starts the write of a flush before flush returns when no save is in flight, and queues it behind one", async () => {
    const started: string[] = [];
    let finishFirst = () => {};
    const { saver, type } = setup((s) => {
      started.push(s.content);
      return s.content === "one" ? new Promise<void>((r) => (finishFirst = r)) : Promise.resolve();
    });
    type("one");
    void saver.flush();
    expect(started).toEqual(["one"]);
    type("two");
    void saver.flush();
    expect(started).toEqual(["one"]);
    finishFirst();
    await saver.idle();
    expect(started).toEqual(["one", "two"]);
  });

  describe("while the store refuses writes", () => {
    afterEach(() => localStorage.clear());
    const stored = { id: "n", title: "t", content: "a", updatedAt: new Date(0) };

    it("reports the failure, keeps the typed text as an unsaved copy, and writes it once space allows", async () => {
      let full = true;
      const writes: string[] = [];
      const reported: unknown[] = [];
      let text = "a";
      const saver = createNoteSaver({
        snapshot: () => ({ noteId: "n", title: "t", content: text }),
        write: async (s) => {
          if (full) throw new DOMException("quota", "QuotaExceededError");
          writes.push(s.content);
          settleDraft(s); // what the page's own write does on success
        },
        onSaveError: (e) => reported.push(e === null ? null : (e as DOMException).name),
      });
      vi.spyOn(console, "error").mockImplementation(() => {});
      text = "typed";
      saver.changed();
      await vi.advanceTimersByTimeAsync(500);
      expect(reported).toEqual(["QuotaExceededError"]);
      expect(takeDraft(stored)?.content).toBe("typed");
      expect(saver.hasUnwritten()).toBe(true);

      // Still full at the first retry: reported again, the newer text is the copy kept.
      text = "typed more";
      await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS);
      expect(reported).toEqual(["QuotaExceededError", "QuotaExceededError"]);
      expect(takeDraft(stored)?.content).toBe("typed more");

      full = false;
      await vi.advanceTimersByTimeAsync(SAVE_RETRY_MS);
      expect(writes).toEqual(["typed more"]);
      expect(reported.at(-1)).toBeNull();
      expect(saver.hasUnwritten()).toBe(false);
      // Nothing more to try.
      await vi.advanceTimersByTimeAsync(3 * SAVE_RETRY_MS);
      expect(writes).toEqual(["typed more"]);
    });

    it("stops retrying once the page is gone, leaving the copy for the next open", async () => {
      const write = vi.fn(async () => {
        throw new Error("refused");
      });
      let text = "a";
      const saver = createNoteSaver({ snapshot: () => ({ noteId: "n", title: "t", content: text }), write });
      vi.spyOn(console, "error").mockImplementation(() => {});
      text = "last words";
      saver.changed();
      saver.dispose();
      await saver.flush();
      text = "a"; // what a gone page's snapshot falls back to: the stored text
      await vi.advanceTimersByTimeAsync(10 * SAVE_RETRY_MS);
      expect(write).toHaveBeenCalledTimes(1);
      expect(takeDraft(stored)?.content).toBe("last words");
    });
  });
});
