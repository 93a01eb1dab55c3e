import { afterEach, describe, expect, it, vi } from "vitest";
import { normalizeLinkUrl, openExternalUrl } from "./links";

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("normalizeLinkUrl", () => {
  it.each<[string, string | null]>([
    ["https://a.b", "https://a.b"],
    ["http://a.b", "http://a.b"],
    ["mailto:me@x.y", "mailto:me@x.y"],
    ["tel:+123", "tel:+123"],
    ["www.a.b", "https://www.a.b"],
    ["example.com/x", "https://example.com/x"],
    ["localhost:3000/x", "https://localhost:3000/x"],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)", null],
    ["data:text/html,hi", null],
    ["file:///etc/passwd", null],
    ["  ", null],
  ])("%j opens as %j", (url, expected) => {
    expect(normalizeLinkUrl(url)).toBe(expected);
  });
});

describe("opening in the desktop window", () => {
  it("hands the address to the host's links plug-in instead of a new window", () => {
    const hostInvoke = vi.fn().mockResolvedValue(null);
    vi.stubGlobal("__QUILLMOOR__", { invoke: hostInvoke });
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    expect(openExternalUrl("www.a.b")).toBe(true);
    expect(hostInvoke).toHaveBeenCalledWith("plugin:links|open", { path: "https://www.a.b" });
    expect(open).not.toHaveBeenCalled();
  });
});
