import { afterEach, describe, expect, it, vi } from "vitest";
import { NO_IDLE_CALLBACK_WAIT_MS, whenIdle } from "./when-idle";

describe("whenIdle", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it("waits for the browser's idle callback, with a limit, where there is one", async () => {
    const idle = vi.fn<(run: () => void, options: { timeout: number }) => number>(() => 1);
    vi.stubGlobal("requestIdleCallback", idle);
    let done = false;
    void whenIdle().then(() => (done = true));
    expect(idle).toHaveBeenCalledTimes(1);
    expect(idle.mock.calls[0][1].timeout).toBeGreaterThan(0);
    await Promise.resolve();
    expect(done).toBe(false);
    idle.mock.calls[0][0]();
    await vi.waitFor(() => expect(done).toBe(true));
  });

  it("without one (WebKit), does not resolve at the next task but after a pause", async () => {
    // The clock alone: a faked clock would bring an idle callback of its own.
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    vi.stubGlobal("requestIdleCallback", undefined);
    let done = false;
    void whenIdle().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(NO_IDLE_CALLBACK_WAIT_MS - 1);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });
});
