import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createNoteSaver, SAVE_RETRY_MS, type SaveSnapshot } from "./note-saver";
import { settleDraft, takeDrafts } from "./unsaved-drafts";

/** The oldest copy kept of a note, without its entry key, or null. */
function takeDraft(note: { id: string; title: string; content: string; updatedAt: Date }) {
  const [first] = takeDrafts(note);
  if (!first) return null;
  const { key: _key, noteId: _noteId, page: _page, ...draft } = first;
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

  it("saves at least every 2 s while typing goes on without a pause, and 500 ms after the last key", async () => {
    const writes: [number, string][] = [];
    const began = Date.now();
    const { type } = setup(async (s) => void writes.push([Date.now() - began, s.content]));
    // A key every 150 ms for 5 s: never 500 ms of quiet.
    let text = "";
    for (let t = 0; t < 5000; t += 150) {
      text += "x";
      type(text);
      await vi.advanceTimersByTimeAsync(150);
    }
    await vi.advanceTimersByTimeAsync(600);
    expect(writes.map(([at]) => at)).toEqual([2000, 4100, 5450]);
    expect(writes.at(-1)?.[1]).toBe(text);
  });

  it("renews the local copy every second while changes are unwritten, only when the text changed, and says when storage refuses it", async () => {
    let text = "a";
    const copies: string[] = [];
    const refused: boolean[] = [];
    let room = 12;
    const saver = createNoteSaver({
      snapshot: () => ({ noteId: "n", title: "t", content: text }),
      write: () => new Promise(() => {}), // a save that never lands: only the copy keeps the text
      keepCopy: (s) => (s.content.length <= room ? (copies.push(s.content), true) : false),
      onCopyRefused: (r) => refused.push(r),
    });
    const type = (t: string) => ((text = t), saver.changed());
    type("ab");
    await vi.advanceTimersByTimeAsync(999);
    expect(copies).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(copies).toEqual(["ab"]);
    // Nothing typed since: no new copy.
    await vi.advanceTimersByTimeAsync(3000);
    expect(copies).toEqual(["ab"]);
    type("ab cd");
    await vi.advanceTimersByTimeAsync(1000);
    expect(copies).toEqual(["ab", "ab cd"]);
    // Too long for the room left: refused once, told once, not tried again while as long.
    type("ab cd ef gh ij");
    await vi.advanceTimersByTimeAsync(1000);
    type("ab cd ef gh ij kl");
    await vi.advanceTimersByTimeAsync(1000);
    expect(refused).toEqual([true]);
    room = 100;
    type("ab");
    await vi.advanceTimersByTimeAsync(1000);
    expect([copies.at(-1), refused]).toEqual(["ab", [true, false]]);
  });

  it("takes the text again for a save queued behind another, so the text and its version go together", async () => {
    let text = "one";
    let base = "v0";
    const written: [string, string | undefined][] = [];
    let finishFirst = () => {};
    const saver = createNoteSaver({
      snapshot: () => ({ noteId: "n", title: "t", content: text, basedOn: base === "v0" ? 0 : 1 }),
      write: (s) => {
        written.push([s.content, s.basedOn === 0 ? "v0" : "v1"]);
        return written.length === 1 ? new Promise<void>((r) => (finishFirst = r)) : Promise.resolve();
      },
    });
    void saver.saveNow();
    text = "one two";
    saver.changed();
    void saver.flush();
    // The first save came back with another page's text, which the view now shows on its version.
    text = "theirs";
    base = "v1";
    finishFirst();
    await saver.idle();
    expect(written).toEqual([
      ["one", "v0"],
      ["theirs", "v1"],
    ]);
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
