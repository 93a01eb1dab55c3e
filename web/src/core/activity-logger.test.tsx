import { waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { probeContext } from "../test-kit/probe-context";
import type { ActivityLogger } from "./activity-logger";
import type { DataProvider } from "./provider";
import { StoreProvider, useStore } from "./store-context";

// The once-a-day set lives for a page load: a fresh instance of the logger module is a reload.
let loads = 0;
async function loadPage(): Promise<{ logger: ActivityLogger; provider: DataProvider; ready: () => boolean }> {
  const { useActivityLogger } = (await import(/* @vite-ignore */ `./activity-logger?load=${++loads}`)) as typeof import("./activity-logger");
  return probeContext(StoreProvider, () => {
    const { provider, ready } = useStore();
    return { logger: useActivityLogger(), provider: provider(), ready };
  });
}

const saved = globalThis.indexedDB;
beforeEach(() => {
  // @ts-expect-error the memory store keeps each test apart
  delete globalThis.indexedDB;
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2025-05-05T23:59:00.000Z"));
});
afterEach(() => {
  globalThis.indexedDB = saved;
  vi.useRealTimers();
});

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("useActivityLogger", () => {
  it("ignores calls before the store is ready without using up the day", async () => {
    const page = await loadPage();
    expect(page.ready()).toBe(false);
    page.logger.logJournal("n1", 10);
    page.logger.logTask("t1");
    await waitFor(() => expect(page.ready()).toBe(true));
    expect(await page.provider.getActivityEvents()).toEqual([]);
    page.logger.logJournal("n1", 12);
    await settle();
    expect((await page.provider.getActivityEvents()).map((e) => [e.type, e.metadata])).toEqual([["journal_write", { noteId: "n1", wordCount: 12 }]]);
  });

  it("writes journal and app-open once per day of the computer's clock and page load, every other kind each time", async () => {
    // The settings' zone is for events: one 12 or more hours from the computer's changes nothing.
    const far = new Date().getTimezoneOffset() <= 0 ? "Pacific/Pago_Pago" : "Pacific/Kiritimati";
    localStorage.setItem("quillmoor_settings", JSON.stringify({ timezone: far }));
    vi.setSystemTime(new Date(2025, 4, 5, 23, 59));
    const page = await loadPage();
    await waitFor(() => expect(page.ready()).toBe(true));
    const { logger } = page;
    logger.logJournal("n", 1);
    logger.logJournal("n", 2);
    logger.logAppOpen();
    logger.logAppOpen();
    for (let i = 0; i < 3; i++) logger.logTask(`t${i}`);
    logger.logNote("n");
    logger.logFocus(1500);
    await settle();
    const types = async () => (await page.provider.getActivityEvents()).map((e) => e.type).sort();
    expect(await types()).toEqual(["app_open", "focus_complete", "journal_write", "note_create", "task_complete", "task_complete", "task_complete"]);
    const focus = (await page.provider.getActivityEvents({ type: "focus_complete" }))[0];
    expect(focus).toMatchObject({ points: 8, metadata: { durationSeconds: 1500 } });
    expect("metadata" in (await page.provider.getActivityEvents({ type: "app_open" }))[0]).toBe(false);

    // A second before the computer's midnight it is the same day; just after it, the next.
    vi.setSystemTime(new Date(2025, 4, 5, 23, 59, 59));
    logger.logJournal("n", 3);
    await settle();
    vi.setSystemTime(new Date(2025, 4, 6, 0, 0, 1));
    logger.logJournal("n", 4);
    logger.logJournal("n", 5);
    await settle();
    expect((await page.provider.getActivityEvents({ type: "journal_write" })).map((e) => e.metadata!.wordCount)).toEqual([4, 1]);
    localStorage.removeItem("quillmoor_settings");
  });

  it("a new page load may write the day's journal again", async () => {
    const first = await loadPage();
    await waitFor(() => expect(first.ready()).toBe(true));
    first.logger.logJournal("n", 1);
    const second = await loadPage();
    await waitFor(() => expect(second.ready()).toBe(true));
    second.logger.logJournal("n", 1);
    second.logger.logJournal("n", 1);
    await settle();
    expect(await first.provider.getActivityEvents({ type: "journal_write" })).toHaveLength(1);
    expect(await second.provider.getActivityEvents({ type: "journal_write" })).toHaveLength(1);
  });

  it("drops a failed write silently and does not retry it that day", async () => {
    const page = await loadPage();
    await waitFor(() => expect(page.ready()).toBe(true));
    const spy = vi.spyOn(page.provider, "logActivity").mockRejectedValueOnce(new Error("disk full"));
    page.logger.logAppOpen();
    page.logger.logAppOpen();
    await settle();
    expect(spy).toHaveBeenCalledOnce();
    expect(await page.provider.getActivityEvents()).toEqual([]);
  });
});
