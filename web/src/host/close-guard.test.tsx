import { createRoot } from "solid-js";
import { afterEach, describe, expect, it } from "vitest";
import { guardUnsavedWork } from "./close-guard";

const hostHook = () => (globalThis as { __qmBeforeClose?: () => Promise<void> }).__qmBeforeClose;

function mountGuard(protect: () => Promise<void>): () => void {
  let dispose!: () => void;
  createRoot((d) => {
    dispose = d;
    guardUnsavedWork(protect);
  });
  return dispose;
}

const disposers: (() => void)[] = [];
afterEach(() => disposers.splice(0).forEach((d) => d()));

describe("guardUnsavedWork", () => {
  it("runs every mounted guard from the host's close hook, a failing one not stopping the others", async () => {
    const ran: string[] = [];
    disposers.push(mountGuard(async () => void ran.push("a")));
    const disposeB = mountGuard(async () => {
      ran.push("b");
      throw new Error("write failed");
    });
    await hostHook()!();
    expect(ran.sort()).toEqual(["a", "b"]);

    disposeB();
    ran.length = 0;
    await hostHook()!();
    expect(ran).toEqual(["a"]);
    disposers.pop()!();
    expect(hostHook()).toBeUndefined();
  });

  it.each([
    ["pagehide", () => window.dispatchEvent(new Event("pagehide")), 1],
    ["beforeunload", () => window.dispatchEvent(new Event("beforeunload")), 1],
    ["a hidden page", () => {
      Object.defineProperty(document, "visibilityState", { configurable: true, value: "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
      Object.defineProperty(document, "visibilityState", { configurable: true, value: "visible" });
    }, 1],
    ["a page shown again", () => document.dispatchEvent(new Event("visibilitychange")), 0],
  ])("protects on %s while mounted, and not after", (_what, fire, times) => {
    let calls = 0;
    const dispose = mountGuard(async () => void calls++);
    fire();
    dispose();
    fire();
    expect(calls).toBe(times);
  });
});
