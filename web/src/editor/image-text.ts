// How an inline image is written in a note's text: the image line, its size
// suffix and its alt text.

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

/** The alt text as it can stand between "![" and "]": one line, without "]". */
export function cleanAltText(text: string): string {
  return text.replace(/[\]\r\n]+/g, " ").trim();
}
