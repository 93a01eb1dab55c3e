import type { Extension } from "@codemirror/state";
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import { livePreview } from "./live-preview";
import { openExternalUrl } from "../host/links";
import { findLinkUrl, linkOpener } from "./links";
import { mountEditor, parseMarked } from "./test-support";
import { extractWikiLinks, wikiLinks } from "./wiki-links";

let views: EditorView[] = [];
const mount = (marked: string, ext: Extension[] = [livePreview(), linkOpener.of(openExternalUrl)]) => {
  const v = mountEditor(marked, ext);
  views.push(v);
  return v;
};
afterEach(() => {
  for (const v of views) v.destroy();
  views = [];
  vi.restoreAllMocks();
});

describe("extractWikiLinks", () => {
  it.each<[string, string[]]>([
    ["[[ a ]] [[a]] [[A]]", ["a", "A"]],
    ["[[ ]]", [""]],
    ["[[a|b]] and [[x [y]]", ["a|b", "x [y"]],
    ["[[Plan]] then [[Ideas]] then [[Plan]]", ["Plan", "Ideas"]],
    ["[[across\nlines]] [[ok]]", ["ok"]],
    ["[single] [[]] no link", []],
  ])("%j", (text, titles) => {
    expect(extractWikiLinks(text)).toEqual(titles);
  });
});

describe("wiki link drawing", () => {
  it("draws links away from the caret line as widgets and keeps the brackets on it", () => {
    const onLinkClick = vi.fn();
    const view = mount("[[Project plan]]\nsee [[ideas]]‸", [wikiLinks({ onLinkClick })]);
    const widget = view.dom.querySelector(".cm-wiki-link") as HTMLElement;
    expect(widget.textContent).toBe("Project plan");
    expect(widget.title).toBe("Open: Project plan");
    expect([...view.dom.querySelectorAll(".cm-wiki-link-editing")].map((e) => e.textContent)).toEqual(["ideas"]);
    expect(view.dom.querySelectorAll(".cm-wiki-bracket")).toHaveLength(2);
    widget.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
    expect(onLinkClick).toHaveBeenCalledWith("Project plan");

    // Moving the caret to the first line swaps the two drawings.
    view.dispatch({ selection: EditorSelection.cursor(3) });
    expect([...view.dom.querySelectorAll(".cm-wiki-link")].map((e) => e.textContent)).toEqual(["ideas"]);
  });

  it("leaves a link written across a line break as text", () => {
    const view = mount("‸x\n[[a\nb]] y", [wikiLinks({})]);
    expect(view.dom.querySelector(".cm-wiki-link")).toBeNull();
    expect(view.state.doc.toString()).toBe("x\n[[a\nb]] y");
  });
});

describe("findLinkUrl", () => {
  it.each<[string, string | null]>([
    ["[te‸xt](http://a.b/c)", "http://a.b/c"],
    ["[text](http://a.b/c‸)", "http://a.b/c"],
    ["[text](mailto:me@x.y)‸ after", "mailto:me@x.y"],
    ["plain https://x.y/p‸ath) tail", "https://x.y/path"],
    ["plain https://x.y‸", "https://x.y"],
    ["no link he‸re", null],
    ["www.only.com‸", null],
  ])("%j", (marked, expected) => {
    const view = mount(marked);
    expect(findLinkUrl(view, parseMarked(marked).from)).toBe(expected);
  });
});

describe("task boxes", () => {
  it.each<[string, string, boolean[]]>([
    ["open and done boxes", "- [ ] a\n  - [x] b\n‸", [false, true]],
    ["only the dash bullet and a lower-case x count", "- [X] a\n* [ ] b\n+ [ ] c\n1. [ ] d\n‸", []],
  ])("%s", (_name, marked, checked) => {
    const view = mount(marked);
    const inputs = [...view.dom.querySelectorAll<HTMLInputElement>(".cm-task-checkbox-input")];
    expect(inputs.map((i) => i.checked)).toEqual(checked);
    expect(inputs.map((i) => i.getAttribute("aria-label"))).toEqual(
      checked.map((c) => (c ? "Completed task" : "Incomplete task")),
    );
  });

  it("ticks and unticks by mouse-down without moving the caret", () => {
    const view = mount("x‸\n  - [ ] milk");
    const texts: string[] = [];
    for (let i = 0; i < 2; i++) {
      const down = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
      view.dom.querySelector(".cm-task-checkbox-input")!.dispatchEvent(down);
      expect(down.defaultPrevented).toBe(true);
      texts.push(view.state.doc.toString());
    }
    expect(texts).toEqual(["x\n  - [x] milk", "x\n  - [ ] milk"]);
    expect(view.state.selection.main.head).toBe(1);
  });
});

describe("link clicks", () => {
  const click = (view: EditorView, pos: number, init: MouseEventInit = {}) => {
    // jsdom has no layout: answer the position lookup directly.
    vi.spyOn(view, "posAtCoords").mockReturnValue(pos);
    const ev = new MouseEvent("click", { bubbles: true, cancelable: true, ...init });
    view.contentDOM.dispatchEvent(ev);
    return ev;
  };

  it.each<[string, string, MouseEventInit, string | null]>([
    ["opens a link on another line when unfocused", "‸x\n[a](mailto:me@x.y)", {}, "mailto:me@x.y"],
    ["opens a bare address with https", "‸x\n[a](example.com)", {}, "https://example.com"],
    ["never opens a script address", "‸x\n[a](javascript:alert(1))", { ctrlKey: true }, null],
  ])("%s", (_name, marked, init, opened) => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const view = mount(marked);
    click(view, view.state.doc.line(2).from + 1, init);
    if (opened == null) expect(open).not.toHaveBeenCalled();
    else expect(open).toHaveBeenCalledWith(opened, "_blank", "noopener,noreferrer");
  });

  it("leaves the click to the browser in an editor given no opener", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const view = mount("‸x\n[a](https://a.b)", [livePreview()]);
    const ev = click(view, view.state.doc.line(2).from + 1, { ctrlKey: true });
    expect(ev.defaultPrevented).toBe(false);
    expect(open).not.toHaveBeenCalled();
  });
});
