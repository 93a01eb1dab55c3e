// The colours a theme is published with: its own, with each text colour that
// falls short of the contrast it needs on the backgrounds it is drawn on moved
// the least distance towards black (light themes) or white (dark themes), so
// every theme keeps its hues and character and stays readable.
import { contrastRatio, MIN_CONTRAST, mixSrgb, over, parseColor, readableOn, toHex, type Rgba } from "./contrast";
import { getThemeById, type ColorToken, type Theme } from "./themes";

const getDefaultTheme = () => getThemeById("paper")!;

/**
 * The published colour names: the theme tokens, the text colour on accent fills, the backup
 * reminder's card (its faint amber over the sidebar) and amber title, and the fixed hues that
 * views write words in: red for what is overdue or destroys, amber for what is due today, blue
 * for a day's note count.
 */
export type PublishedToken = ColorToken | "onAccent" | "reminderCard" | "reminderTitle" | "danger" | "dangerCard" | "warning" | "info";

/** The published colours that are not theme tokens, in the order they are published after those. */
export const DERIVED_TOKENS = ["onAccent", "reminderCard", "reminderTitle", "danger", "dangerCard", "warning", "info"] as const satisfies readonly PublishedToken[];

/** The hues of `danger`, `warning` and `info` before any nudge. */
const SIGNAL_HUES = { danger: "#ef4444", warning: "#f59e0b", info: "#3b82f6" } as const;
/** The red's share in the fill behind a failure line or a pressed destructive button (`dangerCard`). */
const DANGER_CARD_SHARE = 0.1;

/** The published token a `--qm-` property names (`--qm-bg-primary` → `bgPrimary`), or null. */
export function tokenOfProperty(property: string): PublishedToken | null {
  const name = property.replace(/^--qm-/, "").replace(/-([a-z])/g, (_, c: string) => c.toUpperCase());
  return name in publishedColors(getDefaultTheme()) ? (name as PublishedToken) : null;
}

/** The reminder's amber, its share in the card's fill, and the title's amber by group, before any nudge. */
const REMINDER_AMBER = "#f59e0b";
const REMINDER_CARD_SHARE = 0.1;
const REMINDER_TITLE = { light: "#d97706", dark: "#fbbf24" } as const;

/** One colour the style sheet draws over others, the backgrounds it meets, and the contrast it needs. */
export interface ContrastPair {
  fg: PublishedToken;
  /** Backgrounds: a colour over the primary background, or [a faint fill, the surface it lies on]. */
  on: readonly Ground[];
  min: number;
}

const SURFACES: readonly ColorToken[] = ["bgPrimary", "bgSecondary", "bgTertiary", "bgElevated"];
/** A background: a published colour over the primary background, or a faint fill over the surface it lies on. */
export type Ground = PublishedToken | readonly [PublishedToken, PublishedToken];

/**
 * The surfaces and the accent's faint fill on those it is drawn on (the page, the sidebar's
 * current link, a dialog's chosen tab), where chosen and today's items sit.
 */
const SURFACES_AND_SUBTLE: readonly Ground[] = [...SURFACES, ...(["bgPrimary", "bgSecondary", "bgElevated"] as const).map((s) => ["accentSubtle", s] as const)];

/** A ground as drawn, in `colors`, over the primary background. */
export function groundColor(ground: Ground, colors: Readonly<Record<PublishedToken, string>>): Rgba {
  const base = parseColor(colors.bgPrimary);
  if (typeof ground === "string") return over(parseColor(colors[ground]), base);
  return over(parseColor(colors[ground[0]]), over(parseColor(colors[ground[1]]), base));
}
const CODE_TOKENS: readonly ColorToken[] = ["codeKeyword", "codeDefinition", "codeType", "codeString", "codeNumber", "codeProperty", "codeComment"];

/**
 * Every pair the style sheet combines for text and controls. The Markdown marks
 * and control edges need 3:1; body text, links, code and muted text 4.5:1 (the
 * muted colour is mostly small text: counts, hints, headings such as "TAGS").
 * The reminder card carries its amber title, a muted line and muted and accent
 * buttons.
 */
export const CONTRAST_PAIRS: readonly ContrastPair[] = [
  { fg: "fgPrimary", on: SURFACES_AND_SUBTLE, min: MIN_CONTRAST.text },
  { fg: "fgSecondary", on: SURFACES_AND_SUBTLE, min: MIN_CONTRAST.text },
  { fg: "accentPrimary", on: [...SURFACES_AND_SUBTLE, "reminderCard"], min: MIN_CONTRAST.text },
  ...CODE_TOKENS.map((fg): ContrastPair => ({ fg, on: ["bgPrimary", "bgSecondary", "bgTertiary"], min: MIN_CONTRAST.text })),
  { fg: "fgMuted", on: [...SURFACES_AND_SUBTLE, "reminderCard"], min: MIN_CONTRAST.text },
  { fg: "danger", on: [...SURFACES_AND_SUBTLE, "dangerCard"], min: MIN_CONTRAST.text },
  { fg: "warning", on: SURFACES_AND_SUBTLE, min: MIN_CONTRAST.text },
  { fg: "info", on: SURFACES_AND_SUBTLE, min: MIN_CONTRAST.text },
  { fg: "reminderTitle", on: ["reminderCard"], min: MIN_CONTRAST.text },
  { fg: "syntaxMarker", on: ["bgPrimary", "bgSecondary"], min: MIN_CONTRAST.control },
  { fg: "onAccent", on: ["accentPrimary", "accentHover"], min: MIN_CONTRAST.text },
];

/**
 * What a moved colour clears its contrast by: the browser blends a faint fill over its surface in
 * whole channel values, which can cost a few hundredths of the ratio measured here.
 */
export const BLEND_MARGIN = 0.05;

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
    if (worstContrast(candidate, backgrounds) >= min + BLEND_MARGIN) return candidate;
  }
  return target;
}

const publishedCache = new WeakMap<Theme, Readonly<Record<PublishedToken, string>>>();

/** The colours `applyTheme` publishes for `theme`, as "#rrggbb" (or the theme's own text where it needs no change). */
export function publishedColors(theme: Theme): Readonly<Record<PublishedToken, string>> {
  let colors = publishedCache.get(theme);
  if (!colors) publishedCache.set(theme, (colors = Object.freeze(computePublished(theme))));
  return colors;
}

function computePublished(theme: Theme): Record<PublishedToken, string> {
  const out = { ...theme.colors } as Record<PublishedToken, string>;
  const target = parseColor(theme.group === "dark" ? "#ffffff" : "#000000");
  out.reminderCard = toHex(over({ ...parseColor(REMINDER_AMBER), a: REMINDER_CARD_SHARE }, parseColor(out.bgSecondary)));
  out.reminderTitle = REMINDER_TITLE[theme.group];
  Object.assign(out, SIGNAL_HUES);
  out.dangerCard = toHex(over({ ...parseColor(SIGNAL_HUES.danger), a: DANGER_CARD_SHARE }, parseColor(out.bgPrimary)));
  const resolve = (token: PublishedToken) => over(parseColor(out[token]), parseColor(out.bgPrimary));
  for (const pair of CONTRAST_PAIRS) {
    if (pair.fg === "onAccent") continue;
    const backgrounds = pair.on.map((ground) => groundColor(ground, out));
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
