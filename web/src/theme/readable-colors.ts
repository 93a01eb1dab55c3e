// The colours a theme is published with: its own, with each text colour that
// falls short of the contrast it needs on the backgrounds it is drawn on moved
// the least distance towards black (light themes) or white (dark themes), so
// every theme keeps its hues and character and stays readable.
import { contrastRatio, MIN_CONTRAST, mixSrgb, over, parseColor, readableOn, toHex, type Rgba } from "./contrast";
import type { ColorToken, Theme } from "./themes";

/** The published colour names: the theme tokens and the text colour on accent fills. */
export type PublishedToken = ColorToken | "onAccent";

/** One colour the style sheet draws over others, the backgrounds it meets, and the contrast it needs. */
export interface ContrastPair {
  fg: PublishedToken;
  on: readonly PublishedToken[];
  min: number;
}

const SURFACES: readonly ColorToken[] = ["bgPrimary", "bgSecondary", "bgTertiary", "bgElevated"];
const CODE_TOKENS: readonly ColorToken[] = ["codeKeyword", "codeDefinition", "codeType", "codeString", "codeNumber", "codeProperty", "codeComment"];

/**
 * Every pair the style sheet combines for text and controls. Muted text (counts,
 * hints, placeholders), the Markdown marks and control edges (check boxes, the
 * timer's session dots use the muted colour) need 3:1; body text, links and
 * code 4.5:1.
 */
export const CONTRAST_PAIRS: readonly ContrastPair[] = [
  { fg: "fgPrimary", on: SURFACES, min: MIN_CONTRAST.text },
  { fg: "fgSecondary", on: SURFACES, min: MIN_CONTRAST.text },
  { fg: "accentPrimary", on: SURFACES, min: MIN_CONTRAST.text },
  ...CODE_TOKENS.map((fg): ContrastPair => ({ fg, on: ["bgPrimary", "bgSecondary", "bgTertiary"], min: MIN_CONTRAST.text })),
  { fg: "fgMuted", on: SURFACES, min: MIN_CONTRAST.control },
  { fg: "syntaxMarker", on: ["bgPrimary", "bgSecondary"], min: MIN_CONTRAST.control },
  { fg: "onAccent", on: ["accentPrimary", "accentHover"], min: MIN_CONTRAST.text },
];

/** Steps (as a share of the way to black or white) tried when a colour needs more contrast. */
const NUDGE_STEP = 0.01;

function worstContrast(fg: Rgba, backgrounds: readonly Rgba[]): number {
  return Math.min(...backgrounds.map((bg) => contrastRatio(over(fg, bg), bg)));
}

/** `color` moved the least towards `target` that gives `min` contrast on every background. */
function nudged(color: Rgba, target: Rgba, backgrounds: readonly Rgba[], min: number): Rgba {
  for (let share = 0; share <= 1; share += NUDGE_STEP) {
    // Measured as published: rounded to whole channel values.
    const candidate = parseColor(toHex(mixSrgb(target, color, share)));
    if (worstContrast(candidate, backgrounds) >= min) return candidate;
  }
  return target;
}

/** The colours `applyTheme` publishes for `theme`, as "#rrggbb" (or the theme's own text where it needs no change). */
export function publishedColors(theme: Theme): Record<PublishedToken, string> {
  const out = { ...theme.colors } as Record<PublishedToken, string>;
  const target = parseColor(theme.group === "dark" ? "#ffffff" : "#000000");
  const resolve = (token: PublishedToken) => over(parseColor(out[token]), parseColor(out.bgPrimary));
  for (const pair of CONTRAST_PAIRS) {
    if (pair.fg === "onAccent") continue;
    const backgrounds = pair.on.map(resolve);
    const color = parseColor(out[pair.fg]);
    if (worstContrast(color, backgrounds) >= pair.min) continue;
    out[pair.fg] = toHex(nudged(color, target, backgrounds, pair.min));
  }
  // Text on accent fills: white where it reads, else the theme's own background, else black or white.
  const fills = ["accentPrimary", "accentHover"].map((t) => resolve(t as PublishedToken));
  const darkest = fills.reduce((a, b) => (contrastRatio(a, parseColor("#ffffff")) < contrastRatio(b, parseColor("#ffffff")) ? a : b));
  const candidates = ["#ffffff", out.bgPrimary, "#000000"].map(parseColor);
  const onAccent = candidates.find((c) => worstContrast(c, fills) >= MIN_CONTRAST.text) ?? readableOn(darkest, candidates);
  out.onAccent = toHex(onAccent);
  return out;
}
