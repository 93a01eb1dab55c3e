import { EditorState } from "@codemirror/state";
import { undo } from "@codemirror/commands";
import { runScopeHandlers, type EditorView } from "@codemirror/view";
import { seededRandom } from "../test-kit/seeded-random";
import { afterEach, describe, expect, it } from "vitest";
import { imageAltText, insertImageFile, MAX_IMAGE_BYTES, prepareImage } from "./image-insert";
import { IMAGE_LINE_RE, ImagePreviewWidget, imagePreviewField, imagePreviews, parseImageSize } from "./image-previews";
import { mountEditor, parseMarked, printMarked } from "./test-support";

let view: EditorView | undefined;
afterEach(() => {
  view?.destroy();
  view = undefined;
});

describe("image text", () => {
  it.each([
    ["data:image/png;base64,AAA", { src: "data:image/png;base64,AAA" }],
    ["pic.png =300", { src: "pic.png", width: 300 }],
    ["pic.png =300x200 ", { src: "pic.png", width: 300, height: 200 }],
    ["a b.png  =42", { src: "a b.png", width: 42 }],
    ["pic.png=300", { src: "pic.png=300" }],
  ])("parses the target %j", (target, parsed) => {
    expect(parseImageSize(target)).toEqual(parsed);
  });

  it.each([
    ["![a](x.png)", true],
    ["![](x.png =300)  ", true],
    ["  ![a](x.png)", false],
    ["![a](x.png) and text", false],
    ["text ![a](x.png)", false],
  ])("%j is an image line: %s", (line, match) => {
    expect(IMAGE_LINE_RE.test(line)).toBe(match);
  });

  it.each([
    ["my-holiday_photo.final.jpg", "my holiday photo.final"],
    ["scan.png", "scan"],
    ["noext", "noext"],
  ])("alt text of %j is %j", (name, alt) => {
    expect(imageAltText(name)).toBe(alt);
  });
});

describe("inserting an image file", () => {
  it("shows a placeholder at the selection's start, then the image with its alt text", async () => {
    view = mountEditor("Hello ⟨there⟩");
    const done = insertImageFile(view, new File(["abc"], "my_note-pic.txt", { type: "text/plain" }));
    expect(view.state.doc.toString()).toBe("Hello ![Uploading my_note-pic.txt...]()there");
    await done;
    expect(view.state.doc.toString()).toBe("Hello ![my note pic](data:text/plain;base64,YWJj)there");
  });

  it("leaves the reason in a comment when the file is too large", async () => {
    view = mountEditor("‸");
    const file = new File([new Uint8Array(6 * 1024 * 1024)], "big.png", { type: "image/png" });
    await expect(prepareImage(file)).rejects.toThrow("Image too large (6.0MB). Maximum is 5MB.");
    await insertImageFile(view, file);
    expect(view.state.doc.toString()).toBe("<!-- Image too large (6.0MB). Maximum is 5MB. -->");
  });

  it("accepts a file of exactly the limit", async () => {
    await expect(prepareImage(new File([new Uint8Array(MAX_IMAGE_BYTES)], "x.bin"))).resolves.toMatch(/^data:/);
  });

  it("inserts nothing when the placeholder was deleted meanwhile", async () => {
    view = mountEditor("a‸");
    const done = insertImageFile(view, new File(["abc"], "p.txt", { type: "text/plain" }));
    view.dispatch({ changes: { from: 1, to: view.state.doc.length } });
    await done;
    expect(view.state.doc.toString()).toBe("a");
  });
});

describe("image previews", () => {
  const previews = (v: EditorView) => Array.from(v.contentDOM.querySelectorAll<HTMLElement>(".cm-image-preview"));

  it("draws image lines as pictures, with the address and alt text as properties", () => {
    view = mountEditor('‸![<b>x</b>](data:image/png;base64,AA =300)\n  ![no](a.png)\n![](b.png "t")', imagePreviews());
    const [wrap] = previews(view);
    expect(previews(view)).toHaveLength(2);
    const img = wrap.querySelector("img")!;
    expect(img.getAttribute("src")).toBe("data:image/png;base64,AA");
    expect(img.alt).toBe("<b>x</b>");
    expect(img.style.width).toBe("300px");
    expect(wrap.querySelector("b")).toBeNull();
  });

  it("shows the error box with the alt text, or the start of the address", () => {
    view = mountEditor(`‸![<i>gone</i>](missing.png)\n![](${"m".repeat(60)}.png)`, imagePreviews());
    for (const wrap of previews(view)) wrap.querySelector("img")!.dispatchEvent(new Event("error"));
    const [first, second] = previews(view);
    expect(first.classList.contains("cm-image-error")).toBe(true);
    expect(first.querySelector(".cm-image-error-msg")!.textContent).toBe("\u26a0 Image not found: <i>gone</i>");
    expect(second.querySelector(".cm-image-error-msg")!.textContent).toBe("\u26a0 Image not found: " + "m".repeat(50));
  });

  it("selects one image on the page at a time, and a press elsewhere deselects", () => {
    view = mountEditor("‸![a](a.png)\ntext\n![b](b.png)", imagePreviews());
    const second = mountEditor("‸![c](c.png)", imagePreviews());
    const [a, b] = previews(view);
    const [c] = previews(second);
    const press = (el: Element) => el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
    const selected = () => [a, b, c].map((w) => w.classList.contains("cm-image-selected"));
    press(a);
    expect(selected()).toEqual([true, false, false]);
    press(c);
    expect(selected()).toEqual([false, false, true]);
    press(c);
    expect(selected()).toEqual([false, false, false]);
    press(b);
    press(view.contentDOM.querySelector(".cm-line")!);
    expect(selected()).toEqual([false, false, false]);
    second.destroy();
  });

  it("writes a resized width into the preview's own line, as a whole number", () => {
    view = mountEditor("‸![one](same.png)\nbetween\n![two](same.png =300x200)", imagePreviews());
    const wraps = previews(view);
    const widget = view.state.field(imagePreviewField).iter();
    widget.next();
    const second = widget.value!.spec.widget as ImagePreviewWidget;
    view.dispatch({ changes: { from: 0, insert: "new first line\n" } });
    second.persistWidth(420.6, wraps[1]);
    expect(view.state.doc.toString()).toBe("new first line\n![one](same.png)\nbetween\n![two](same.png =421)");
  });
});


describe("previews kept up to date by edits", () => {
  // The set kept across edits is the set a rebuild from the whole text gives.
  const lines = ["![a](a.png)", "text", "![b](b.png =300)", "  ![no](x.png)", "", "![", "](c.png)"];
  const pieces = ["\n", "![d](d.png)", "x", "![", "]", "(", ")", "\n![e](e.png)\n", " =40"];
  const drawn = (state: EditorState) => {
    const out: string[] = [];
    state.field(imagePreviewField).between(0, state.doc.length, (from, to, deco) => {
      const w = deco.spec.widget as ImagePreviewWidget;
      out.push(`${from}-${to}:${w.alt}|${w.src}|${w.initialWidth ?? ""}`);
    });
    return out;
  };

  it.each([1, 2, 3, 4, 5, 6, 7, 8])("matches a full rebuild after random edits (seed %i)", (seed) => {
    const random = seededRandom(seed);
    let state = EditorState.create({ doc: lines.join("\n"), extensions: imagePreviews() });
    for (let step = 0; step < 60; step++) {
      const len = state.doc.length;
      const from = Math.floor(random() * (len + 1));
      const to = Math.min(len, from + Math.floor(random() * 6));
      const insert = random() < 0.7 ? pieces[Math.floor(random() * pieces.length)] : "";
      state = state.update({ changes: { from, to, insert } }).state;
      const fresh = EditorState.create({ doc: state.doc, extensions: imagePreviews() });
      expect(drawn(state), `seed ${seed} step ${step}`).toEqual(drawn(fresh));
    }
  });
});

describe("an image deletes as one piece", () => {
  const IMG = "![a](data:image/png;base64,AAAA =200)";
  const press = (v: EditorView, key: string) => runScopeHandlers(v, new KeyboardEvent("keydown", { key, cancelable: true }), "editor");
  const selectedLine = (v: EditorView) => {
    const wrap = v.contentDOM.querySelector<HTMLElement>(".cm-image-selected");
    return wrap ? v.state.doc.lineAt(v.posAtDOM(wrap)).number : null;
  };

  it.each([
    ["Backspace at the start of the line below", `${IMG}\n‸below`, "Backspace", 1, "‸below"],
    ["Backspace on an empty line below", `x\n${IMG}\n‸`, "Backspace", 2, "x\n‸"],
    ["Delete at the end of the line above", `above‸\n${IMG}\nafter`, "Delete", 2, "above\n‸after"],
    ["Backspace with the caret at the end of the image line", `${IMG}‸\nnext`, "Backspace", 1, "‸next"],
    ["Delete with the caret at the start of the image line", `top\n‸${IMG}`, "Delete", 2, "top‸"],
  ])("%s selects the image, a second press removes its line, one undo brings it back", (_name, marked, key, line, after) => {
    view = mountEditor(marked, imagePreviews());
    const before = printMarked(view);
    expect(press(view, key)).toBe(true);
    expect(printMarked(view)).toBe(before);
    expect(selectedLine(view)).toBe(line);
    expect(press(view, key)).toBe(true);
    expect(printMarked(view)).toBe(after);
    expect(selectedLine(view)).toBeNull();
    undo(view);
    expect(view.state.doc.toString()).toBe(parseMarked(marked).text);
    expect(view.contentDOM.querySelectorAll(".cm-image-preview")).toHaveLength(1);
  });

  it.each(["Delete", "Backspace"])("%s on an image selected by a click removes that image's line only", (key) => {
    view = mountEditor(`‸one\n${IMG}\ntwo\n![b](b.png)`, imagePreviews());
    const [, second] = view.contentDOM.querySelectorAll(".cm-image-preview");
    second.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
    expect(press(view, key)).toBe(true);
    expect(view.state.doc.toString()).toBe(`one\n${IMG}\ntwo`);
    undo(view);
    expect(view.state.doc.toString()).toBe(`one\n${IMG}\ntwo\n![b](b.png)`);
  });

  it("typing after selecting leaves the image, so the next Backspace is an ordinary one", () => {
    view = mountEditor(`${IMG}\n‸below`, imagePreviews());
    press(view, "Backspace");
    view.dispatch({ changes: { from: view.state.selection.main.head, insert: "x" }, selection: { anchor: view.state.selection.main.head + 1 }, userEvent: "input.type" });
    expect(selectedLine(view)).toBeNull();
    press(view, "Backspace");
    expect(view.state.doc.toString()).toBe(`${IMG}\nbelow`);
  });

  it("leaves Backspace and Delete between ordinary lines to the editor", () => {
    view = mountEditor(`${IMG}\ntext\n‸more`, imagePreviews());
    press(view, "Backspace");
    expect(printMarked(view)).toBe(`${IMG}\ntext‸more`);
    press(view, "Delete");
    expect(printMarked(view)).toBe(`${IMG}\ntext‸ore`);
  });
});

describe("editing an image's alt text", () => {
  it("writes the new alt text into the image's own line and never shows the address", () => {
    view = mountEditor("‸![old](data:image/png;base64,QUJD =300)\n![old](data:image/png;base64,QUJD =300)", imagePreviews());
    const second = view.contentDOM.querySelectorAll<HTMLElement>(".cm-image-preview")[1];
    second.querySelector<HTMLElement>(".cm-image-alt-btn")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
    const input = second.querySelector<HTMLInputElement>(".cm-image-alt-input")!;
    expect(input.value).toBe("old");
    expect(view.dom.textContent).not.toContain("base64");
    input.value = "a [new]\ncaption";
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    expect(view.state.doc.toString()).toBe("![old](data:image/png;base64,QUJD =300)\n![a [new caption](data:image/png;base64,QUJD =300)");
    expect(IMAGE_LINE_RE.test(view.state.doc.line(2).text)).toBe(true);
  });

  it("keeps the old alt text on Escape", () => {
    view = mountEditor("‸![old](x.png)", imagePreviews());
    const wrap = view.contentDOM.querySelector<HTMLElement>(".cm-image-preview")!;
    wrap.querySelector<HTMLElement>(".cm-image-alt-btn")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
    const input = wrap.querySelector<HTMLInputElement>(".cm-image-alt-input")!;
    input.value = "changed";
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect(view.state.doc.toString()).toBe("![old](x.png)");
    expect(wrap.querySelector(".cm-image-alt-input")).toBeNull();
  });
});
