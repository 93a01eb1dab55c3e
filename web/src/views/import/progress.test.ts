import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { throttleProgress } from "./progress";

describe("throttleProgress", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] }));
  afterEach(() => vi.useRealTimers());

  // [calls as [ms since start, done, total], reports as [ms, done]]
  it.each<[string, [number, number, number][], [number, number][]]>([
    ["the first count at once, the last at once", [[0, 0, 3], [10, 3, 3]], [[0, 0], [10, 3]]],
    ["counts within the interval held, the latest sent when it is up", [[0, 0, 9], [10, 1, 9], [20, 2, 9], [30, 3, 9]], [[0, 0], [100, 3]]],
    ["a count after a quiet interval at once", [[0, 0, 9], [150, 1, 9], [160, 2, 9]], [[0, 0], [150, 1], [250, 2]]],
    ["the last count drops a held one", [[0, 0, 9], [10, 8, 9], [20, 9, 9]], [[0, 0], [20, 9]]],
  ])("sends %s", async (_what, calls, expected) => {
    const reports: [number, number][] = [];
    const start = performance.now();
    const progress = throttleProgress((done) => reports.push([performance.now() - start, done]), 100);
    for (const [at, done, total] of calls) {
      await vi.advanceTimersByTimeAsync(at - (performance.now() - start));
      progress(done, total);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(reports).toEqual(expected);
  });
});
