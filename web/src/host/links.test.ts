import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { isOpenableUrl, normalizeLinkUrl, openExternalUrl } from "./links";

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

describe("the host window's link script", () => {
  const source = readFileSync(resolve("../apps/desktop/src/scripts/links.js"), "utf8");
  const pageRule = readFileSync(resolve("src/host/link-rule.json"), "utf8");

  /** Runs the script as the host build fills and injects it, clicks a new-window link, and gives what it sent the host. */
  const clickInHostWindow = (rule: string, href: string) => {
    const hostInvoke = vi.fn().mockResolvedValue(null);
    vi.stubGlobal("__QUILLMOOR__", { invoke: hostInvoke });
    const listen = vi.spyOn(document.body, "addEventListener");
    new Function(source.replaceAll("__QM_LINK_RULE__", rule))();
    const link = Object.assign(document.createElement("a"), { href, target: "_blank", textContent: "x" });
    document.body.appendChild(link);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    for (const [type, handler] of listen.mock.calls) document.body.removeEventListener(type, handler as EventListener);
    link.remove();
    return { prevented: click.defaultPrevented, sent: hostInvoke.mock.calls as unknown[], href: link.href };
  };

  it.each(["https://a.b/x", "http://a.b", "mailto:me@x.y", "tel:+123", "javascript:alert(1)", "file:///etc/passwd", "data:text/html,hi", "ftp://a.b"])(
    "opens %s from a new-window link exactly when the page's rule would",
    (href) => {
      const { prevented, sent, href: absolute } = clickInHostWindow(pageRule, href);
      const opened = isOpenableUrl(href);
      expect(prevented).toBe(opened);
      expect(sent).toEqual(opened ? [["plugin:links|open", { path: absolute }]] : []);
    },
  );

  it("decides by the table it is given, not a list of its own", () => {
    const mailOnly = JSON.stringify({ openableSchemes: ["mailto:"] });
    expect(clickInHostWindow(mailOnly, "https://a.b").sent).toEqual([]);
    expect(clickInHostWindow(mailOnly, "mailto:me@x.y").sent).toEqual([["plugin:links|open", { path: "mailto:me@x.y" }]]);
  });
});
