import { afterEach, describe, expect, it, vi } from "vitest";
import { BRIDGE_GLOBAL } from "./host";
import { FoundUpdate, check } from "./updater";

afterEach(() => vi.unstubAllGlobals());

const record = {
  rid: 7,
  currentVersion: "1.1.0",
  version: "1.2.0",
  date: "2026-03-01T10:00:00Z",
  body: "Faster search",
  rawJson: { version: "v1.2.0", notes: "Faster search" },
};

function stubHost(answer: (command: string, args: unknown) => Promise<unknown>) {
  const invoke = vi.fn(answer);
  vi.stubGlobal(BRIDGE_GLOBAL, { invoke });
  return invoke;
}

describe("check", () => {
  it("asks the host's updater with the caller's options", async () => {
    const invoke = stubHost(() => Promise.resolve(null));
    await expect(check()).resolves.toBeNull();
    await check({ timeout: 5000 });
    expect(invoke.mock.calls).toEqual([
      ["plugin:updater|check", {}],
      ["plugin:updater|check", { timeout: 5000 }],
    ]);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ["with date and notes", record, { ...record, available: true }],
    [
      "without date and notes",
      { rid: 2, currentVersion: "1.1.0", version: "2.0.0", rawJson: {} },
      { rid: 2, currentVersion: "1.1.0", version: "2.0.0", rawJson: {}, available: true },
    ],
  ])("turns the host's record into an available update %s", async (_name, answer, expected) => {
    stubHost(() => Promise.resolve(answer));
    const update = await check();
    expect(update).toBeInstanceOf(FoundUpdate);
    expect({ ...update }).toStrictEqual(expected);
  });

  it.each<[string, unknown]>([
    ["no resource id", { currentVersion: "1.1.0", version: "1.2.0", rawJson: {} }],
    ["a version that is no text", { ...record, version: 2 }],
    ["a date that is no text", { ...record, date: 20260301 }],
    ["a plain value", "1.2.0"],
  ])("rejects an answer with %s instead of reporting an update", async (_name, answer) => {
    stubHost(() => Promise.resolve(answer));
    await expect(check()).rejects.toThrow("Unexpected answer from plugin:updater|check");
  });

  it("passes the host's error on unchanged", async () => {
    stubHost(() => Promise.reject("Could not fetch a valid release JSON from the remote"));
    await expect(check()).rejects.toBe("Could not fetch a valid release JSON from the remote");
  });
});

describe("update operations", () => {
  it.each<[Extract<keyof FoundUpdate, string>, string]>([
    ["download", "plugin:updater|download"],
    ["install", "plugin:updater|install"],
    ["downloadAndInstall", "plugin:updater|download_and_install"],
    ["close", "plugin:resources|close"],
  ])("%s asks the host with the update's resource id", async (operation, command) => {
    const invoke = stubHost((name) => Promise.resolve(name === "plugin:updater|check" ? record : null));
    const update = (await check()) as FoundUpdate;
    await (update[operation] as () => Promise<void>).call(update);
    expect(invoke).toHaveBeenLastCalledWith(command, { rid: 7 });
  });

  it("rejects with the host's error when the signature does not verify", async () => {
    stubHost((name) =>
      name === "plugin:updater|check" ? Promise.resolve(record) : Promise.reject("invalid signature: the file does not verify"),
    );
    const update = (await check()) as FoundUpdate;
    await expect(update.downloadAndInstall()).rejects.toBe("invalid signature: the file does not verify");
  });
});
