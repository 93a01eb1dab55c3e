import { fireEvent, render } from "@solidjs/testing-library";
import { createSignal, Show } from "solid-js";
import { afterEach, describe, expect, it } from "vitest";
import { createFocusLayer, holdFocus } from "./focus-layer";

afterEach(() => document.body.replaceChildren());

/** A page with a sidebar, a main area holding the opener, an already inert panel, a backdrop and a layer. */
function page() {
  document.body.innerHTML = `
    <div id="root">
      <nav id="sidebar"><a href="/x">link</a></nav>
      <main id="main"><button id="opener">open</button><div id="panel" inert><button>off</button></div></main>
      <div id="backdrop"></div>
      <div id="layer"><button id="first">first</button><input id="middle" /><button disabled>off</button><button id="last">last</button></div>
    </div>`;
  const $ = (id: string) => document.getElementById(id)!;
  $("opener").focus();
  return $;
}

const tab = (shiftKey = false) => !fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey });
const inert = ($: (id: string) => HTMLElement) => ["sidebar", "main", "panel", "backdrop", "layer", "root"].filter((id) => $(id).hasAttribute("inert"));

describe("holdFocus", () => {
  it("moves the focus in, makes the rest inert but what stays live, and undoes both on release", () => {
    const $ = page();
    const release = holdFocus($("layer"), [$("backdrop")]);
    expect(document.activeElement).toBe($("first"));
    expect(inert($)).toEqual(["sidebar", "main", "panel"]);
    release();
    expect(inert($)).toEqual(["panel"]);
    expect(document.activeElement).toBe($("opener"));
  });

  it.each([
    ["Tab on the last stop goes to the first", "last", false, "first", true],
    ["Shift+Tab on the first stop goes to the last, past the disabled button", "first", true, "last", true],
    ["Tab inside is left to the browser", "first", false, "first", false],
    ["Shift+Tab inside is left to the browser", "last", true, "last", false],
  ])("%s", (_name, from, shift, to, prevented) => {
    const $ = page();
    const release = holdFocus($("layer"));
    $(from).focus();
    expect(tab(shift)).toBe(prevented);
    expect(document.activeElement).toBe($(to));
    release();
  });

  it("brings a focus that got out back in on the next Tab, and focuses a layer without stops itself", () => {
    const $ = page();
    const release = holdFocus($("layer"));
    $("opener").focus();
    expect(tab()).toBe(true);
    expect(document.activeElement).toBe($("first"));
    release();

    $("layer").replaceChildren("nothing to press");
    holdFocus($("layer"));
    expect(document.activeElement).toBe($("layer"));
    expect(tab()).toBe(true);
    expect(document.activeElement).toBe($("layer"));
  });

  it("leaves the focus alone on release when it has moved on to an element outside", () => {
    const $ = page();
    const release = holdFocus($("layer"));
    // Made after the layer opened (a notice, say), so not inert.
    const outside = document.createElement("button");
    document.body.append(outside);
    outside.focus();
    release();
    expect(document.activeElement).toBe(outside);
  });
});

describe("createFocusLayer", () => {
  it("holds while its element is shown and lets go when it goes", () => {
    const [open, setOpen] = createSignal(false);
    const [layer, setLayer] = createSignal<HTMLElement>();
    const { getByText } = render(() => {
      createFocusLayer(() => (open() ? layer() : undefined));
      return (
        <>
          <button>beneath</button>
          <Show when={open()}>
            <div ref={setLayer}>
              <button>inside</button>
            </div>
          </Show>
        </>
      );
    });
    getByText("beneath").focus();
    setOpen(true);
    expect(document.activeElement).toBe(getByText("inside"));
    expect(getByText("beneath").hasAttribute("inert")).toBe(true);
    setOpen(false);
    expect(getByText("beneath").hasAttribute("inert")).toBe(false);
    expect(document.activeElement).toBe(getByText("beneath"));
  });
});
