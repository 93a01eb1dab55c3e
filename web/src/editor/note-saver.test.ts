import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createNoteSaver, type SaveSnapshot } from "./note-saver";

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
});
