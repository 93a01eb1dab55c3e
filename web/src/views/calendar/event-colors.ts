// Event colours: taken from the tags at save, drawn as the colour and its tints.
import type { Tag } from "../../core/records";
import type { PublishedToken } from "../../theme/readable-colors";
import { readableTint } from "../../theme/readable-tint";
import type { Theme } from "../../theme/themes";

/** The colour of an event without one. */
export const DEFAULT_EVENT_COLOR = "#228be6";

/** The colour stored for an event whose tags have none. */
export const ACCENT_COLOR_REF = "var(--qm-accent-primary)";

/** Tint strengths, named by the two alpha digits a hex colour takes. */
export type TintAlpha = "15" | "20" | "25";

/** The colour of the first of `tagIds` (in order) whose tag has one; else the accent token reference. */
export function eventColorFromTags(tagIds: readonly string[], tags: readonly Tag[]): string {
  for (const id of tagIds) {
    const tag = tags.find((t) => t.id === id);
    if (tag?.color) return tag.color;
  }
  return ACCENT_COLOR_REF;
}

/** The colour an event is drawn in. */
export function eventColor(color: string | null | undefined): string {
  return color || DEFAULT_EVENT_COLOR;
}

const SIX_DIGIT_HEX = /^#[0-9a-f]{6}$/i;

/**
 * A light tint of an event's colour. Six-digit hex takes the alpha digits;
 * every other colour (the accent token reference, say) gets the same opacity
 * through color-mix, so each colour draws.
 */
export function eventTint(color: string | null | undefined, alpha: TintAlpha): string {
  const base = eventColor(color);
  if (SIX_DIGIT_HEX.test(base)) return base + alpha;
  const percent = ((parseInt(alpha, 16) / 255) * 100).toFixed(1);
  return `color-mix(in srgb, ${base} ${percent}%, transparent)`;
}

/**
 * The transition of an event's coloured box: none for a colour no theme changes. A month chip that
 * takes another event of such a colour in place (a page of the calendar) then shows it at once, as a
 * new chip would, and no fade is computed for it; a colour drawn from the theme still fades with a
 * theme switch.
 */
export function eventColorTransition(color: string | null | undefined): "none" | undefined {
  return followsTheme(color) ? undefined : "none";
}

/** Whether an event's colour is the theme's (a token reference), so that a theme switch changes it. */
export function followsTheme(color: string | null | undefined): boolean {
  return eventColor(color).includes("var(");
}

/** The grounds an event's tint lies on: the grid's cells, other months' and hovered ones, and today's. */
const EVENT_GROUNDS = ["bgPrimary", "bgSecondary", "bgTertiary", "accentSubtle"] as const satisfies readonly PublishedToken[];

/**
 * The colour of an event's words drawn on its tint of strength `alpha` (none: on the cell itself)
 * in `theme`: the event's colour, darkened or lightened as little as reads there.
 */
export function eventText(color: string | null | undefined, theme: Theme, alpha: TintAlpha | null): string {
  return readableTint(eventColor(color), theme, { tint: alpha === null ? 0 : parseInt(alpha, 16) / 255, on: EVENT_GROUNDS });
}
