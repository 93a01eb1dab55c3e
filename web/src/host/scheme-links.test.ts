import { afterEach, describe, expect, it } from "vitest";
import { inPageLink, routerHandlesLinks } from "./scheme-links";

const PAGE = { protocol: "quillmoor:", host: "app" };
const BASE = "quillmoor://app/today";

afterEach(() => document.body.replaceChildren());

function click(html: string, init: MouseEventInit = {}, prevent = false) {
  document.body.innerHTML = html;
  const target = document.body.querySelector("[data-hit]") ?? document.body.firstElementChild!;
  let link: ReturnType<typeof inPageLink>;
  const listener = (e: Event) => {
    link = inPageLink(e as MouseEvent, PAGE, BASE);
  };
  if (prevent) document.body.addEventListener("click", (e) => e.preventDefault());
  document.addEventListener("click", listener);
  target.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }));
  document.removeEventListener("click", listener);
  return link;
}

describe("inPageLink", () => {
  it.each<[string, string, MouseEventInit, ReturnType<typeof inPageLink>]>([
    ["a path", '<a href="/tasks">x</a>', {}, { path: "/tasks", replace: false }],
    ["a click on an element inside the link", '<a href="/notes/abc"><span data-hit>x</span></a>', {}, { path: "/notes/abc", replace: false }],
    ["query and fragment kept", '<a href="/calendar?view=week#now">x</a>', {}, { path: "/calendar?view=week#now", replace: false }],
    ["a relative path", '<a href="settings">x</a>', {}, { path: "/settings", replace: false }],
    ["a full address on the page's own scheme and host", '<a href="quillmoor://app/trash">x</a>', {}, { path: "/trash", replace: false }],
    ["an encoded tag name", '<a href="/tags/work%2Fdeep">x</a>', {}, { path: "/tags/work%2Fdeep", replace: false }],
    ["a link that replaces the entry", '<a href="/tasks" replace>x</a>', {}, { path: "/tasks", replace: true }],
    ["another host", '<a href="quillmoor://other/tasks">x</a>', {}, undefined],
    ["a web address", '<a href="https://example.com/">x</a>', {}, undefined],
    ["a mail address", '<a href="mailto:a@b.c">x</a>', {}, undefined],
    ["a link with a target", '<a href="/tasks" target="_blank">x</a>', {}, undefined],
    ["a download", '<a href="/export.md" download>x</a>', {}, undefined],
    ["an external link", '<a href="/tasks" rel="noopener external">x</a>', {}, undefined],
    ["an anchor without address", "<a>x</a>", {}, undefined],
    ["no anchor at all", "<button>x</button>", {}, undefined],
    ["Ctrl+click", '<a href="/tasks">x</a>', { ctrlKey: true }, undefined],
    ["Shift+click", '<a href="/tasks">x</a>', { shiftKey: true }, undefined],
    ["Cmd+click", '<a href="/tasks">x</a>', { metaKey: true }, undefined],
    ["middle button", '<a href="/tasks">x</a>', { button: 1 }, undefined],
  ])("%s", (_name, html, init, expected) => {
    expect(click(html, init)).toEqual(expected);
  });

  it("leaves a click that a view already handled", () => {
    expect(click('<a href="/tasks">x</a>', {}, true)).toBeUndefined();
  });
});

describe("routerHandlesLinks", () => {
  it.each([
    ["http:", true],
    ["https:", true],
    ["quillmoor:", false],
    ["file:", false],
  ])("%s → %s", (protocol, handled) => {
    expect(routerHandlesLinks(protocol)).toBe(handled);
  });
});
