// Text in a colour the user chose (a tag's, an event's) on a faint tint of
// that colour: the colour kept, moved the least towards black (light themes)
// or white (dark themes) that reads on every background it is drawn on, for
// the theme in use. Computed as the page draws, for any colour.
import { contrastRatio, MIN_CONTRAST, mixSrgb, over, parseColor, toHex, type Rgba } from "./contrast";
import { BLEND_MARGIN, groundColor, tokenOfProperty, publishedColors, type Ground } from "./readable-colors";
import type { Theme } from "./themes";

/** Where a text is drawn: its own colour at `tint` (0-1, 0 for none) over each of `on`. */
export interface TintPlace {
  tint: number;
  on: readonly Ground[];
  /** The contrast it needs; normal text's 4.5:1 unless given. */
  min?: number;
}

/** Steps, as a share of the way to black or white, tried when a colour needs more contrast. */
const STEP = 0.02;

const cache = new Map<string, string>();

/** A colour as the page would draw it: hex and rgb() texts, or one of the published `var(--qm-…)` tokens. */
export function resolveColor(text: string, theme: Theme): Rgba | null {
  const value = text.trim();
  const token = /^var\(\s*(--qm-[a-z-]+)\s*\)$/.exec(value);
  try {
    if (token) {
      const name = tokenOfProperty(token[1]);
      return name ? parseColor(publishedColors(theme)[name]) : null;
    }
    return parseColor(value);
  } catch (error) {
    if (error instanceof RangeError) return null;
    throw error;
  }
}

function worst(fg: Rgba, backgrounds: readonly Rgba[]): number {
  return Math.min(...backgrounds.map((bg) => contrastRatio(over(fg, bg), bg)));
}

/**
 * The text colour for `color` drawn as `place` says in `theme`, as "#rrggbb": the colour itself
 * where it reads, else the nearest shade of it that does. A colour the page cannot read comes
 * back as it is.
 */
export function readableTint(color: string, theme: Theme, place: TintPlace): string {
  const min = place.min ?? MIN_CONTRAST.text;
  const key = `${theme.id}|${color}|${place.tint}|${place.on.map(String).join(",")}|${min}`;
  const known = cache.get(key);
  if (known !== undefined) return known;
  const fg = resolveColor(color, theme);
  let result = color;
  if (fg) {
    const published = publishedColors(theme);
    const base = parseColor(published.bgPrimary);
    const solid = over(fg, base);
    const backgrounds = place.on.map((ground) => {
      const surface = groundColor(ground, published);
      return place.tint > 0 ? over({ ...solid, a: place.tint }, surface) : surface;
    });
    const target = parseColor(theme.group === "dark" ? "#ffffff" : "#000000");
    result = toHex(target);
    for (let share = 0; share <= 1; share += STEP) {
      // Measured as drawn: rounded to whole channel values.
      const candidate = parseColor(toHex(mixSrgb(target, solid, share)));
      if (worst(candidate, backgrounds) >= min + BLEND_MARGIN) {
        result = toHex(candidate);
        break;
      }
    }
  }
  cache.set(key, result);
  return result;
}
