import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createRoot, createSignal } from "solid-js";
import { createFocusCompleteRelay } from "./focus-complete-relay";
import type { FocusCompleteDetail } from "./timer-state";

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

function setup() {
  const sent: FocusCompleteDetail[] = [];
  const [ready, setReady] = createSignal(false);
  let announce!: (d: FocusCompleteDetail) => void;
  const dispose = createRoot((d) => {
    announce = createFocusCompleteRelay(ready, (detail) => sent.push(detail));
    return d;
  });
  return { sent, setReady, announce: (d: FocusCompleteDetail) => announce(d), dispose };
}

describe("createFocusCompleteRelay", () => {
  it("holds periods ended before the store is ready and sends them, in order, once it is", async () => {
    const r = setup();
    r.announce({ durationSeconds: 1500, taskId: "a" });
    r.announce({ durationSeconds: 60, taskId: null });
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.sent).toEqual([]);

    r.setReady(true);
    // Listeners that react to readiness get their turn first.
    expect(r.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.sent).toEqual([{ durationSeconds: 1500, taskId: "a" }, { durationSeconds: 60, taskId: null }]);

    r.announce({ durationSeconds: 300, taskId: "b" });
    expect(r.sent.at(-1)).toEqual({ durationSeconds: 300, taskId: "b" });
    expect(r.sent).toHaveLength(3);
    r.dispose();
  });

  it("sends nothing held after its owner is gone", async () => {
    const r = setup();
    r.announce({ durationSeconds: 1500, taskId: null });
    r.setReady(true);
    r.dispose();
    await vi.advanceTimersByTimeAsync(10);
    expect(r.sent).toEqual([]);
  });
});
