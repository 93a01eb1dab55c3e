// Contrast of the colour pairs the style sheet draws text and controls with,
// measured as the accessibility guidelines define it.

/** An sRGB colour with its opacity, every part 0-1. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** Reads "#rgb", "#rrggbb", "#rrggbbaa" and "rgb()/rgba()" texts; throws on anything else. */
export function parseColor(text: string): Rgba {
  const value = text.trim();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(value);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((c) => c + c).join("") : hex[1];
    const part = (i: number) => parseInt(digits.slice(i, i + 2), 16) / 255;
    return { r: part(0), g: part(2), b: part(4), a: digits.length === 8 ? part(6) : 1 };
  }
  const fn = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(value);
  if (fn) return { r: +fn[1] / 255, g: +fn[2] / 255, b: +fn[3] / 255, a: fn[4] === undefined ? 1 : +fn[4] };
  throw new RangeError(`Unreadable colour ${JSON.stringify(text)}`);
}

/** `top` painted over the opaque `bottom`. */
export function over(top: Rgba, bottom: Rgba): Rgba {
  const mix = (t: number, b: number) => t * top.a + b * (1 - top.a);
  return { r: mix(top.r, bottom.r), g: mix(top.g, bottom.g), b: mix(top.b, bottom.b), a: 1 };
}

/** `share` (0-1) of `a` mixed with the rest of `b`, channel by channel in sRGB. */
export function mixSrgb(a: Rgba, b: Rgba, share: number): Rgba {
  const mix = (x: number, y: number) => x * share + y * (1 - share);
  return { r: mix(a.r, b.r), g: mix(a.g, b.g), b: mix(a.b, b.b), a: mix(a.a, b.a) };
}

function relativeLuminance(c: Rgba): number {
  const lin = (v: number) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

/** The contrast ratio (1-21) of two opaque colours. */
export function contrastRatio(a: Rgba, b: Rgba): number {
  const [hi, lo] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** Normal text needs 4.5:1; large text and the edges of controls 3:1. */
export const MIN_CONTRAST = Object.freeze({ text: 4.5, large: 3, control: 3 });

/** Of `candidates`, the first with at least `min` contrast on `background`, else the one with the most. */
export function readableOn(background: Rgba, candidates: readonly Rgba[], min: number = MIN_CONTRAST.text): Rgba {
  const found = candidates.find((c) => contrastRatio(over(c, background), background) >= min);
  if (found) return found;
  return [...candidates].sort((x, y) => contrastRatio(y, background) - contrastRatio(x, background))[0];
}

/** A colour as "#rrggbb". */
export function toHex(c: Rgba): string {
  const part = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).padStart(2, "0");
  return `#${part(c.r)}${part(c.g)}${part(c.b)}`;
}
