import { describe, it, expect, vi, afterEach } from "vitest";
import { BRIDGE_GLOBAL } from "./host";
import { ASK_COMMAND, confirmDestructive } from "./confirm";

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[BRIDGE_GLOBAL];
  vi.restoreAllMocks();
});

describe("confirmDestructive in the desktop window", () => {
  it.each([
    ["yes", () => Promise.resolve(true), true],
    ["no", () => Promise.resolve(false), false],
    ["a refused command", () => Promise.reject("not allowed"), false],
    ["an answer that is not a boolean", () => Promise.resolve("true"), false],
  ])("%s gives %s", async (_name, answer, expected) => {
    const invoke = vi.fn(answer);
    (globalThis as Record<string, unknown>)[BRIDGE_GLOBAL] = { invoke };
    const browserConfirm = vi.spyOn(window, "confirm");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await confirmDestructive("Delete folder and all subfolders?")).toBe(expected);
    expect(invoke).toHaveBeenCalledWith(ASK_COMMAND, { message: "Delete folder and all subfolders?" });
    expect(browserConfirm).not.toHaveBeenCalled();
  });

  it("asks through the dialog plug-in's ask", () => {
    expect(ASK_COMMAND).toBe("plugin:dialog|ask");
  });
});

describe("confirmDestructive in a browser", () => {
  it.each([[true], [false]])("returns the page's own confirmation (%s)", async (answer) => {
    const browserConfirm = vi.spyOn(window, "confirm").mockReturnValue(answer);
    expect(await confirmDestructive("Sure?")).toBe(answer);
    expect(browserConfirm).toHaveBeenCalledWith("Sure?");
  });
});
