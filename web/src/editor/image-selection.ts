// The one selected image of the page: set and cleared by the previews, the
// editor's mouse-down handler and the image keys.
import type { EditorView } from "@codemirror/view";

/** What the selection needs of a drawn image preview. */
export interface SelectableImage {
  readonly view: EditorView | null;
}

let selected: { image: SelectableImage; wrap: HTMLElement } | null = null;
// Each drawn container's preview, so a key can select the image of a line.
const imageOfWrap = new WeakMap<HTMLElement, SelectableImage>();

/** Records the preview a container was drawn for. */
export function registerImageWrap(wrap: HTMLElement, image: SelectableImage): void {
  imageOfWrap.set(wrap, image);
}

/** Makes the image drawn in `wrap` the page's selected image. */
export function selectImage(image: SelectableImage, wrap: HTMLElement): void {
  deselectImage();
  wrap.classList.add("cm-image-selected");
  selected = { image, wrap };
}

/** Clears the page's selected image. */
export function deselectImage(): void {
  selected?.wrap.classList.remove("cm-image-selected");
  selected = null;
}

/** True when `wrap` is the selected image's container. */
export function isSelectedWrap(wrap: HTMLElement): boolean {
  return selected?.wrap === wrap;
}

/** The selected image and its container when it is drawn in `view`, else null. */
export function selectedImageIn(view: EditorView): { image: SelectableImage; wrap: HTMLElement } | null {
  return selected && selected.image.view === view && selected.wrap.isConnected ? selected : null;
}

/**
 * Selects the image drawn for the line from `from` to `to`; false when that
 * line's picture is not drawn (it is outside the rendered part of the note).
 */
export function selectImageOnLine(view: EditorView, from: number, to: number): boolean {
  for (const wrap of view.contentDOM.querySelectorAll<HTMLElement>(".cm-image-preview")) {
    const image = imageOfWrap.get(wrap);
    if (!image) continue;
    const pos = view.posAtDOM(wrap);
    if (pos < from || pos > to) continue;
    selectImage(image, wrap);
    return true;
  }
  return false;
}
