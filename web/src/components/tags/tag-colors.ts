// Tag colours shared by the notes list, the task list, Today and the sidebar.
import { readableTint } from "../../theme/readable-tint";
import type { Theme } from "../../theme/themes";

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
 * The fainter background of a toggle chip that is not pressed (about 6 %). Its words read there
 * too: they are measured on the stronger one, and a fainter tint lies nearer the page.
 */
const CHIP_FAINT_ALPHA = "10";

/** Where chips are drawn: every surface of the page, rows under the pointer included. */
const CHIP_SURFACES = ["bgPrimary", "bgSecondary", "bgTertiary", "bgElevated"] as const;

/** The colours of a tag chip: the dot in the tag's colour, the text a readable shade of it, a faint background of it. */
export interface TagChipColors {
  color: string;
  text: string;
  background: string;
  /** The background of a toggle chip that is not pressed. */
  faint: string;
}

/**
 * Chip colours for a tag colour (null draws `DEFAULT_TAG_COLOR`) in `theme`: the text is the tag's
 * colour moved the least towards black (light themes) or white (dark ones) that reads on its
 * chip, so a pale yellow still reads on its pale chip, whatever colour the user chose.
 */
export function tagChipColors(tagColor: string | null | undefined, theme: Theme): TagChipColors {
  const color = tagColor && tagColor.trim() ? tagColor.trim() : DEFAULT_TAG_COLOR;
  const hex = sevenDigitHex(color);
  const background = hex ? hex + CHIP_BACKGROUND_ALPHA : `color-mix(in srgb, ${color} 12.5%, transparent)`;
  const faint = hex ? hex + CHIP_FAINT_ALPHA : `color-mix(in srgb, ${color} 6.3%, transparent)`;
  const text = readableTint(hex ?? color, theme, { tint: parseInt(CHIP_BACKGROUND_ALPHA, 16) / 255, on: CHIP_SURFACES });
  return { color, text, background, faint };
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
