import { afterEach, describe, expect, it, vi } from "vitest";
import { detectDesktopMode } from "./desktop-mode";
import { BRIDGE_GLOBAL, invoke, pluginCommand } from "./host";
import { check } from "./updater";

afterEach(() => vi.unstubAllGlobals());

describe("detectDesktopMode", () => {
  it.each<[string, object, boolean]>([
    ["an ordinary browser", {}, false],
    ["the host's bridge", { [BRIDGE_GLOBAL]: { invoke: () => Promise.resolve() } }, true],
    ["a global of that name that is no bridge", { [BRIDGE_GLOBAL]: {} }, false],
  ])("%s → %s", (_name, scope, desktop) => {
    expect(detectDesktopMode(scope)).toBe(desktop);
  });
});

describe("invoke", () => {
  it("hands command and arguments to the bridge and answers its value", async () => {
    const bridge = { invoke: vi.fn(() => Promise.resolve("/home/u/.local/share/quillmoor")) };
    vi.stubGlobal(BRIDGE_GLOBAL, bridge);
    await expect(invoke("get_data_dir")).resolves.toBe("/home/u/.local/share/quillmoor");
    expect(bridge.invoke).toHaveBeenCalledWith("get_data_dir", {});
  });

  it("passes the host's error value on unchanged", async () => {
    vi.stubGlobal(BRIDGE_GLOBAL, { invoke: () => Promise.reject("Command nope not found") });
    await expect(invoke("nope")).rejects.toBe("Command nope not found");
  });

  it("rejects, naming the command, outside the desktop host", async () => {
    await expect(invoke("plugin:dialog|ask", { message: "?" })).rejects.toThrow("Cannot call plugin:dialog|ask");
  });

  it("names plug-in commands as the host's dispatcher does", () => {
    expect(pluginCommand("updater", "check")).toBe("plugin:updater|check");
  });
});

describe("updater check", () => {
  const answer = { rid: 3, currentVersion: "1.1.0", version: "1.2.0", rawJson: { version: "v1.2.0" } };

  it.each<[string, unknown, unknown]>([
    ["no newer version", null, null],
    ["a newer version", answer, { ...answer, available: true }],
  ])("%s", async (_name, hostAnswer, expected) => {
    vi.stubGlobal(BRIDGE_GLOBAL, { invoke: () => Promise.resolve(hostAnswer) });
    await expect(check()).resolves.toEqual(expected);
  });

  it("rejects an answer without a version instead of reporting an update", async () => {
    vi.stubGlobal(BRIDGE_GLOBAL, { invoke: () => Promise.resolve({ rid: 1 }) });
    await expect(check()).rejects.toThrow("Unexpected answer from plugin:updater|check");
  });
});
