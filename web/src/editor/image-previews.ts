// A line holding only an image is drawn as the picture, which the user can
// select and resize; the width is written back as a " =W" size suffix.
import { StateField, type EditorState, type Extension, type Range, type Text, type Transaction } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";

/** A line that, from its first column, is exactly one image: "![alt](target)" and optional trailing blanks. */
export const IMAGE_LINE_RE = /^!\[([^\]]*)\]\(([^)]*)\)\s*$/;

/** Resizing keeps a picture between these widths, in pixels. */
export const MIN_IMAGE_WIDTH = 100;
export const MAX_IMAGE_WIDTH = 1200;

const SIZE_SUFFIX_RE = /^([\s\S]*?)\s+=(\d+)(?:x(\d+))?\s*$/;

/** Splits an image's target into its address and the width and height of its " =WxH" suffix. */
export function parseImageSize(target: string): { src: string; width?: number; height?: number } {
  const m = SIZE_SUFFIX_RE.exec(target);
  if (!m) return { src: target };
  return { src: m[1], width: Number(m[2]), ...(m[3] !== undefined ? { height: Number(m[3]) } : {}) };
}

/** The image line's text with its width written as the size suffix. */
export function imageLineWithWidth(alt: string, src: string, width: number): string {
  return `![${alt}](${src} =${Math.round(width)})`;
}

/** The widget and container of the one selected image on the page. */
let selected: { widget: ImagePreviewWidget; wrap: HTMLElement } | null = null;

/** Clears the page's selected image. */
export function deselectImage(): void {
  selected?.wrap.classList.remove("cm-image-selected");
  selected = null;
}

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
    wrap.append(img, handle);
    wrap.addEventListener("mousedown", (e) => {
      e.preventDefault();
      e.stopPropagation();
      if (selected?.wrap === wrap) this.deselect();
      else this.select(wrap);
    });
    return wrap;
  }

  /** Makes this the page's selected image. */
  select(wrap: HTMLElement) {
    deselectImage();
    wrap.classList.add("cm-image-selected");
    selected = { widget: this, wrap };
  }

  /** Clears the selection when this image holds it. */
  deselect() {
    if (selected?.widget === this || selected?.wrap === this.wrap) deselectImage();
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
    if (!view || !wrap || !wrap.isConnected) return;
    const line = view.state.doc.lineAt(view.posAtDOM(wrap));
    const m = IMAGE_LINE_RE.exec(line.text);
    if (!m || parseImageSize(m[2]).src !== this.src) return;
    view.dispatch({
      changes: { from: line.from, to: line.to, insert: imageLineWithWidth(m[1], this.src, width) },
      userEvent: "input.resize",
    });
  }

  ignoreEvent() {
    return true;
  }

  destroy(dom: HTMLElement) {
    if (selected?.wrap === dom) deselectImage();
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

function buildPreviews(state: EditorState): DecorationSet {
  const out: Range<Decoration>[] = [];
  previewsOfLines(state.doc, 1, state.doc.lines, out);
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
    EditorView.domEventHandlers({
      mousedown(event) {
        if (!(event.target instanceof Element) || !event.target.closest(".cm-image-preview")) deselectImage();
        return false;
      },
    }),
  ];
}
