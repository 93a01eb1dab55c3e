// A line holding only an image is drawn as the picture, which the user can
// select and resize; the width is written back as a " =W" size suffix.
import { StateField, type EditorState, type Extension, type Range, type Text, type Transaction } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";
import { imageKeys } from "./image-keys";
import { hasDecoration } from "./visible-decorations";
import { deselectImage, isSelectedWrap, registerImageWrap, selectImage } from "./image-selection";
import { cleanAltText, IMAGE_LINE_RE, imageLineWithWidth, MAX_IMAGE_WIDTH, MIN_IMAGE_WIDTH, parseImageSize } from "./image-text";

export { IMAGE_LINE_RE, parseImageSize, imageLineWithWidth, MIN_IMAGE_WIDTH, MAX_IMAGE_WIDTH } from "./image-text";

/** The drawn picture of an image line, with a resize handle while selected. */
export class ImagePreviewWidget extends WidgetType {
  view: EditorView | null = null;
  wrap: HTMLElement | null = null;
  naturalWidth = 0;
  naturalHeight = 0;

  constructor(
    readonly src: string,
    readonly alt: string,
    readonly lineFrom: number,
    readonly lineTo: number,
    readonly initialWidth: number | undefined,
  ) {
    super();
  }

  eq(other: ImagePreviewWidget) {
    return other.src === this.src && other.alt === this.alt && other.initialWidth === this.initialWidth;
  }

  toDOM(view: EditorView) {
    this.view = view;
    const wrap = document.createElement("div");
    wrap.className = "cm-image-preview";
    this.wrap = wrap;
    const img = document.createElement("img");
    img.className = "cm-image-preview-img";
    img.alt = this.alt;
    img.title = this.alt || "Image";
    img.draggable = false;
    if (this.initialWidth !== undefined) {
      img.style.width = `${this.initialWidth}px`;
      img.style.height = "auto";
    }
    img.addEventListener("load", () => {
      this.naturalWidth = img.naturalWidth;
      this.naturalHeight = img.naturalHeight;
    });
    img.addEventListener("error", () => {
      wrap.classList.add("cm-image-error");
      img.style.display = "none";
      const msg = document.createElement("span");
      msg.className = "cm-image-error-msg";
      msg.textContent = "\u26a0 Image not found: " + (this.alt || this.src.slice(0, 50));
      wrap.appendChild(msg);
    });
    img.src = this.src;
    const handle = document.createElement("div");
    handle.className = "cm-image-resize-handle";
    handle.addEventListener("mousedown", (e) => this.startResize(e, img, wrap));
    const altButton = document.createElement("button");
    altButton.type = "button";
    altButton.className = "cm-image-alt-btn";
    altButton.textContent = "Edit alt text";
    altButton.addEventListener("mousedown", (e) => {
      e.preventDefault();
      e.stopPropagation();
      this.editAltText(wrap);
    });
    wrap.append(img, handle, altButton);
    wrap.addEventListener("mousedown", (e) => {
      if (e.target instanceof HTMLInputElement) return;
      e.preventDefault();
      e.stopPropagation();
      if (isSelectedWrap(wrap)) this.deselect();
      else this.select(wrap);
    });
    registerImageWrap(wrap, this);
    return wrap;
  }

  /** Makes this the page's selected image; the editor takes the keys, so Delete and Backspace reach it. */
  select(wrap: HTMLElement) {
    selectImage(this, wrap);
    if (this.view && !this.view.hasFocus) this.view.focus();
  }

  /** The image line this preview is drawn for now, with its parts, or null when it is gone or changed. */
  ownLine(wrap: HTMLElement | null = this.wrap): { from: number; to: number; alt: string; target: string } | null {
    const view = this.view;
    if (!view || !wrap || !wrap.isConnected) return null;
    const line = view.state.doc.lineAt(view.posAtDOM(wrap));
    const m = IMAGE_LINE_RE.exec(line.text);
    if (!m || parseImageSize(m[2]).src !== this.src) return null;
    return { from: line.from, to: line.to, alt: m[1], target: m[2] };
  }

  /**
   * Opens a field for the alt text over the picture: Enter writes it into the
   * image's line, Escape or leaving the field keeps the old one. The address
   * is never shown.
   */
  editAltText(wrap: HTMLElement | null = this.wrap) {
    if (!wrap || wrap.querySelector(".cm-image-alt-input")) return;
    const input = document.createElement("input");
    input.className = "cm-image-alt-input";
    input.setAttribute("aria-label", "Alt text");
    input.value = this.alt;
    let done = false;
    const finish = (write: boolean) => {
      if (done) return;
      done = true;
      input.remove();
      if (write) this.writeAltText(input.value, wrap);
      else this.view?.focus();
    };
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        finish(true);
      } else if (e.key === "Escape") {
        e.preventDefault();
        finish(false);
      }
    });
    input.addEventListener("blur", () => finish(false));
    wrap.appendChild(input);
    input.focus();
    input.select();
  }

  /** Replaces the alt text in this preview's own line; the address and size stay as written. */
  writeAltText(text: string, wrap: HTMLElement | null = this.wrap) {
    const view = this.view;
    const own = this.ownLine(wrap);
    if (!view || !own) return;
    const alt = cleanAltText(text);
    if (alt !== own.alt) {
      view.dispatch({ changes: { from: own.from + 2, to: own.from + 2 + own.alt.length, insert: alt }, userEvent: "input.alt-text" });
    }
    view.focus();
  }

  /** Clears the selection when this image holds it. */
  deselect() {
    if (this.wrap && isSelectedWrap(this.wrap)) deselectImage();
  }

  /** Drags the picture's width with the pointer, kept between the limits, and writes it on release. */
  startResize(event: MouseEvent, img: HTMLImageElement, wrap: HTMLElement) {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const startWidth = img.getBoundingClientRect().width;
    let width = startWidth;
    const body = document.body.style;
    const before = { cursor: body.cursor, userSelect: body.userSelect };
    body.cursor = "ew-resize";
    body.userSelect = "none";
    const move = (e: MouseEvent) => {
      width = Math.min(MAX_IMAGE_WIDTH, Math.max(MIN_IMAGE_WIDTH, startWidth + e.clientX - startX));
      img.style.width = `${width}px`;
      img.style.height = "auto";
    };
    const up = () => {
      document.removeEventListener("mousemove", move);
      document.removeEventListener("mouseup", up);
      body.cursor = before.cursor;
      body.userSelect = before.userSelect;
      this.persistWidth(width, wrap);
    };
    document.addEventListener("mousemove", move);
    document.addEventListener("mouseup", up);
  }

  /**
   * Writes the width into this preview's own line, found from where the
   * preview is drawn now (so a second copy of an image changes the second line).
   */
  persistWidth(width: number, wrap: HTMLElement | null = this.wrap) {
    const view = this.view;
    const own = this.ownLine(wrap);
    if (!view || !own) return;
    view.dispatch({
      changes: { from: own.from, to: own.to, insert: imageLineWithWidth(own.alt, this.src, width) },
      userEvent: "input.resize",
    });
  }

  ignoreEvent() {
    return true;
  }

  destroy(dom: HTMLElement) {
    if (isSelectedWrap(dom)) deselectImage();
  }
}

function previewsOfLines(doc: Text, fromLine: number, toLine: number, out: Range<Decoration>[]): void {
  for (let n = fromLine; n <= toLine; n++) {
    const line = doc.line(n);
    if (!line.text.startsWith("![")) continue;
    const m = IMAGE_LINE_RE.exec(line.text);
    if (!m) continue;
    const { src, width } = parseImageSize(m[2]);
    const widget = new ImagePreviewWidget(src, m[1], line.from, line.to, width);
    out.push(Decoration.replace({ widget, block: true }).range(line.from, line.to));
  }
}

// The lines are walked as plain strings: making a line record for each of a
// long note's lines costs far more on opening it.
function buildPreviews(state: EditorState): DecorationSet {
  const out: Range<Decoration>[] = [];
  let from = 0;
  for (const lines = state.doc.iterLines(); !lines.next().done; ) {
    const text = lines.value;
    if (text.startsWith("![")) {
      const m = IMAGE_LINE_RE.exec(text);
      if (m) {
        const { src, width } = parseImageSize(m[2]);
        const widget = new ImagePreviewWidget(src, m[1], from, from + text.length, width);
        out.push(Decoration.replace({ widget, block: true }).range(from, from + text.length));
      }
    }
    from += text.length + 1;
  }
  return Decoration.set(out);
}

// The same set as a rebuild over the whole text, redoing only the lines the change touched:
// an inline image is a long line, and scanning every line on each keystroke costs.
function updatePreviews(value: DecorationSet, tr: Transaction): DecorationSet {
  const doc = tr.newDoc;
  let set = value.map(tr.changes);
  tr.changes.iterChangedRanges((_fa, _ta, fromB, toB) => {
    const first = doc.lineAt(fromB);
    const last = doc.lineAt(toB);
    const add: Range<Decoration>[] = [];
    previewsOfLines(doc, first.number, last.number, add);
    // Most edits touch lines that neither held a picture nor hold one now: nothing to redo there.
    if (!add.length && !hasDecoration(set, first.from, last.to)) return;
    set = set.update({
      filterFrom: first.from,
      filterTo: last.to,
      filter: (from, to) => to < first.from || from > last.to,
      add,
    });
  });
  return set;
}

/** The image lines' previews, kept equal to a rebuild from the whole text on each change. */
export const imagePreviewField = StateField.define<DecorationSet>({
  create: buildPreviews,
  update: (value, tr) => (tr.docChanged ? updatePreviews(value, tr) : value),
  provide: (f) => EditorView.decorations.from(f),
});

/** Image lines drawn as selectable, resizable pictures. */
export function imagePreviews(): Extension[] {
  return [
    imagePreviewField,
    imageKeys,
    EditorView.domEventHandlers({
      mousedown(event) {
        if (!(event.target instanceof Element) || !event.target.closest(".cm-image-preview")) deselectImage();
        return false;
      },
    }),
  ];
}
