import { EditorSelection, type Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";

/** Largest image file accepted: every image lives inside the note's text and is saved with it. */
export const MAX_IMAGE_BYTES = 5 * 1024 * 1024;
/** Larger pictures are scaled down to fit a box of this many pixels a side. */
export const MAX_IMAGE_DIMENSION = 1200;
const JPEG_QUALITY = 0.85;

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error ?? new Error("Failed to load image"));
    reader.readAsDataURL(file);
  });
}

function decode(url: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

/** Reads an image file into the `data:` URL stored in the note, scaled down when it is large. */
export async function prepareImage(file: File): Promise<string> {
  if (file.size > MAX_IMAGE_BYTES) {
    throw new Error(`Image too large (${(file.size / 1048576).toFixed(1)}MB). Maximum is 5MB.`);
  }
  const url = await readAsDataUrl(file);
  if (!file.type.startsWith("image/")) return url;
  const img = await decode(url);
  if (!img) return url;
  const { naturalWidth: w, naturalHeight: h } = img;
  if (w <= MAX_IMAGE_DIMENSION && h <= MAX_IMAGE_DIMENSION) return url;
  const scale = Math.min(MAX_IMAGE_DIMENSION / w, MAX_IMAGE_DIMENSION / h);
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(w * scale);
  canvas.height = Math.round(h * scale);
  const ctx = canvas.getContext("2d");
  if (!ctx) return url;
  ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
  return file.type === "image/jpeg" ? canvas.toDataURL("image/jpeg", JPEG_QUALITY) : canvas.toDataURL("image/png");
}

/** The alternative text of a file: its name without the last extension, dashes and underscores as spaces. */
export function imageAltText(name: string): string {
  const dot = name.lastIndexOf(".");
  return (dot > 0 ? name.slice(0, dot) : name).replace(/[-_]/g, " ");
}

function replacePlaceholder(view: EditorView, placeholder: string, insert: string) {
  const at = view.state.doc.toString().indexOf(placeholder);
  if (at < 0) return;
  view.dispatch({ changes: { from: at, to: at + placeholder.length, insert } });
}

/**
 * Inserts an image from a file at the start of the selection, showing a
 * placeholder while it is read; a failure leaves an HTML comment with the reason.
 */
export async function insertImageFile(view: EditorView, file: File): Promise<void> {
  const placeholder = `![Uploading ${file.name}...]()`;
  view.dispatch({ changes: { from: view.state.selection.main.from, insert: placeholder } });
  try {
    const url = await prepareImage(file);
    replacePlaceholder(view, placeholder, `![${imageAltText(file.name)}](${url})`);
  } catch (err) {
    const message = err instanceof Error && err.message ? err.message : "Failed to load image";
    replacePlaceholder(view, placeholder, `<!-- ${message} -->`);
  }
}

function imageFiles(list: FileList | null | undefined): File[] {
  return list ? Array.from(list).filter((f) => f.type.startsWith("image/")) : [];
}

/**
 * Pasted and dropped image files go into the note as images; anything else
 * is left to the editor's ordinary paste and drop. The files of one paste or
 * drop are prepared side by side, each finding its own placeholder.
 */
export function imagePasteDrop(): Extension {
  return EditorView.domEventHandlers({
    paste(event, view) {
      if (!event.clipboardData) return false;
      const files = imageFiles(event.clipboardData.files);
      if (!files.length) return false;
      event.preventDefault();
      for (const file of files) void insertImageFile(view, file);
      return true;
    },
    drop(event, view) {
      const files = imageFiles(event.dataTransfer?.files);
      if (!files.length) return false;
      event.preventDefault();
      const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
      if (pos !== null) view.dispatch({ selection: EditorSelection.cursor(pos) });
      for (const file of files) void insertImageFile(view, file);
      return true;
    },
  });
}
