import { afterEach, describe, expect, it, vi } from "vitest";
import { HOST_NOTICE_EVENT, HOST_NOTICE_QUEUE, listenForHostNotices } from "./host-notices";

// What the host's script does: queue the line, then tell the page.
function hostTells(scope: Record<string, unknown>, target: EventTarget, message: unknown) {
  ((scope[HOST_NOTICE_QUEUE] ??= []) as unknown[]).push(message);
  target.dispatchEvent(new Event(HOST_NOTICE_EVENT));
}

describe("listenForHostNotices", () => {
  it("shows a notice queued before the page listened, then each later one, each once", () => {
    const scope: Record<string, unknown> = {};
    const target = new EventTarget();
    hostTells(scope, target, "The data folder could not be moved to /x (storage: Permission denied).");
    const show = vi.fn();
    const stop = listenForHostNotices(show, scope, target);
    expect(show.mock.calls).toEqual([["The data folder could not be moved to /x (storage: Permission denied)."]]);

    hostTells(scope, target, "a.png is too large (60.0MB). Maximum is 5MB.");
    hostTells(scope, target, 7); // not a line the host sends
    // An event without anything new queued shows nothing twice.
    target.dispatchEvent(new Event(HOST_NOTICE_EVENT));
    expect(show.mock.calls.map(([m]) => m as string)).toEqual([
      "The data folder could not be moved to /x (storage: Permission denied).",
      "a.png is too large (60.0MB). Maximum is 5MB.",
    ]);

    stop();
    hostTells(scope, target, "after");
    expect(show).toHaveBeenCalledTimes(2);
  });
});

afterEach(() => vi.restoreAllMocks());
