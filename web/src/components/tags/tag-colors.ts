// Tag colours shared by the notes list, the task list, Today and the sidebar.
import { mixSrgb, type Rgba } from "../../theme/contrast";

/** The colours new tags take in turn, "#228be6" first. */
export const TAG_PALETTE: readonly string[] = Object.freeze([
  "#228be6",
  "#40c057",
  "#fab005",
  "#fa5252",
  "#be4bdb",
  "#15aabf",
  "#fd7e14",
  "#e64980",
  "#7950f2",
  "#20c997",
]);

/** The colour a tag without one is drawn in. */
export const DEFAULT_TAG_COLOR = "#868e96";

/**
 * The colour a new tag takes when `existingCount` tags are loaded: the palette
 * in turn, or only its first `paletteSize` colours (Today's quick add uses 5).
 */
export function nextTagColor(existingCount: number, paletteSize: number = TAG_PALETTE.length): string {
  const size = Math.max(1, Math.min(paletteSize, TAG_PALETTE.length));
  const index = ((Math.trunc(existingCount) % size) + size) % size;
  return TAG_PALETTE[index];
}

/** Alpha digits appended to a tag colour for its chip background (about 12.5 %). */
const CHIP_BACKGROUND_ALPHA = "20";

/**
 * A chip's text is the tag colour mixed with `--qm-chip-ink` (black in light
 * themes, white in dark ones), so a pale tag colour (yellow) still reads on
 * its pale chip. The tag colour's share, by theme group; the style sheet's
 * `--qm-chip-tag-share` holds the same numbers.
 */
export const CHIP_TEXT_TAG_SHARE = Object.freeze({ light: 0.5, dark: 0.3 });

/** The chip text colour for a tag colour, as the style sheet mixes it in a theme group. */
export function tagChipTextMix(tag: Rgba, group: "light" | "dark"): Rgba {
  return mixSrgb(tag, { r: group === "dark" ? 1 : 0, g: group === "dark" ? 1 : 0, b: group === "dark" ? 1 : 0, a: 1 }, CHIP_TEXT_TAG_SHARE[group]);
}

/** The colours of a tag chip: the dot in the tag's colour, the text a readable shade of it, a faint background of it. */
export interface TagChipColors {
  color: string;
  text: string;
  background: string;
}

/** Chip colours for a tag colour (null draws `DEFAULT_TAG_COLOR`). */
export function tagChipColors(tagColor: string | null | undefined): TagChipColors {
  const color = tagColor && tagColor.trim() ? tagColor.trim() : DEFAULT_TAG_COLOR;
  const hex = sevenDigitHex(color);
  const background = hex
    ? hex + CHIP_BACKGROUND_ALPHA
    : `color-mix(in srgb, ${color} 12.5%, transparent)`;
  const text = `color-mix(in srgb, ${color} var(--qm-chip-tag-share), var(--qm-chip-ink))`;
  return { color, text, background };
}

/** "#rrggbb" for the hex forms "#rgb", "#rrggbb" and "#rrggbbaa"; null for anything else. */
function sevenDigitHex(color: string): string | null {
  if (/^#[0-9a-f]{6}$/i.test(color)) return color;
  if (/^#[0-9a-f]{8}$/i.test(color)) return color.slice(0, 7);
  if (/^#[0-9a-f]{3}$/i.test(color)) {
    return "#" + [...color.slice(1)].map((c) => c + c).join("");
  }
  return null;
}
