// The built-in colour themes. Every view is coloured through these tokens,
// published on the root element by `applyTheme`.

/** Which half of the catalogue a theme belongs to; decides the root's `dark` class. */
export type ThemeGroup = "light" | "dark";

/** The twenty colour tokens, in the order in which they are published. */
export const COLOR_TOKENS = [
  "bgPrimary",
  "bgSecondary",
  "bgTertiary",
  "bgElevated",
  "fgPrimary",
  "fgSecondary",
  "fgMuted",
  "syntaxMarker",
  "accentPrimary",
  "accentHover",
  "accentSubtle",
  "borderDefault",
  "borderSubtle",
  "codeKeyword",
  "codeDefinition",
  "codeType",
  "codeString",
  "codeNumber",
  "codeProperty",
  "codeComment",
] as const;

/** One colour token name (`bgPrimary` ... `codeComment`). */
export type ColorToken = (typeof COLOR_TOKENS)[number];

/** A theme's colours: every token as a CSS colour text. */
export type ThemeColors = Record<ColorToken, string>;

/** One built-in colour theme; plain data, never changed at run time. */
export interface Theme {
  id: string;
  name: string;
  group: ThemeGroup;
  /** One line about the theme; no view shows it. */
  description: string;
  colors: ThemeColors;
}

/** Theme used for the light group when the preference names none (or an unknown one). */
export const DEFAULT_LIGHT_THEME = "paper";
/** Theme used for the dark group when the preference names none (or an unknown one). */
export const DEFAULT_DARK_THEME = "charcoal";

// Tables are written column by column (one row per token, in COLOR_TOKENS order)
// so they can be compared at a glance with the design sheets.
function colors(values: readonly string[]): ThemeColors {
  if (values.length !== COLOR_TOKENS.length) {
    throw new RangeError(`Theme needs ${COLOR_TOKENS.length} colours, got ${values.length}`);
  }
  return Object.fromEntries(COLOR_TOKENS.map((t, i) => [t, values[i]])) as ThemeColors;
}

const SOLARIZED_CREDIT = "After Ethan Schoonover's Solarized palette";

/** Every theme, light ones first, in the order Settings and onboarding show them. */
export const THEMES: readonly Theme[] = [
  {
    id: "paper",
    name: "Paper",
    group: "light",
    description: "Warm white, like quality stationery",
    colors: colors([
      "#fafaf8", "#f5f5f2", "#eeeee9", "#ffffff", "#1c1c1e", "#48484a", "#8e8e93", "#b0a090",
      "#353D6D", "#2a3158", "rgba(53, 61, 109, 0.08)", "#d6d6d1", "#e8e8e3",
      "#7c3aed", "#2563eb", "#0d9488", "#16a34a", "#d97706", "#dc2626", "#8e8e93",
    ]),
  },
  {
    id: "snow",
    name: "Snow",
    group: "light",
    description: "Pure white, high contrast",
    colors: colors([
      "#ffffff", "#f8f8f8", "#f0f0f0", "#ffffff", "#111111", "#444444", "#888888", "#aaaaaa",
      "#0066cc", "#0052a3", "rgba(0, 102, 204, 0.08)", "#dddddd", "#eeeeee",
      "#6f42c1", "#0550ae", "#0a7870", "#1a7f37", "#b35900", "#cf222e", "#888888",
    ]),
  },
  {
    id: "latte",
    name: "Latte",
    group: "light",
    description: "Soft cream with coffee accents",
    colors: colors([
      "#f7f3ee", "#efe9e1", "#e6ddd2", "#faf7f3", "#2c2520", "#5d4e42", "#9a8a7c", "#c4b5a5",
      "#8b5e3c", "#724b2e", "rgba(139, 94, 60, 0.1)", "#d9cfc3", "#e8e0d5",
      "#8839ef", "#1e66f5", "#179299", "#40a02b", "#df8e1d", "#e64553", "#9a8a7c",
    ]),
  },
  {
    id: "sage",
    name: "Sage",
    group: "light",
    description: "Calm green tones, easy on the eyes",
    colors: colors([
      "#f4f6f3", "#eaede8", "#dfe3db", "#f9faf8", "#1e2b1e", "#445244", "#7d8c7d", "#a8b5a0",
      "#4a7c59", "#3b6347", "rgba(74, 124, 89, 0.1)", "#ccd5c8", "#dde4da",
      "#7c3aed", "#2563eb", "#0d7377", "#2e7d32", "#c77d00", "#c62828", "#7d8c7d",
    ]),
  },
  {
    id: "rose",
    name: "Rosé",
    group: "light",
    description: "Soft pink and mauve warmth",
    colors: colors([
      "#faf5f7", "#f3ecef", "#ebe2e6", "#fdf9fb", "#2d1f27", "#5c4a54", "#9a8890", "#c4b0b8",
      "#9e4770", "#833a5d", "rgba(158, 71, 112, 0.1)", "#ddd0d5", "#ebe2e6",
      "#a855f7", "#3b82f6", "#14b8a6", "#22c55e", "#f59e0b", "#ef4444", "#9a8890",
    ]),
  },
  {
    id: "sepia",
    name: "Sepia",
    group: "light",
    description: "Aged parchment, warm and bookish",
    colors: colors([
      "#f4ecd8", "#ece4cf", "#e3d9c2", "#f8f2e0", "#3b2f1e", "#5c4d3a", "#8a7a64", "#b5a48a",
      "#8b5e3c", "#724d31", "rgba(139, 94, 60, 0.10)", "#d4c9b0", "#e0d6c2",
      "#8b5e3c", "#4a6741", "#6b5b8a", "#5a7a3a", "#b5651d", "#a0522d", "#8a7a64",
    ]),
  },
  {
    id: "solarized-light",
    name: "Solarized",
    group: "light",
    description: `${SOLARIZED_CREDIT}, light variant`,
    colors: colors([
      "#fdf6e3", "#eee8d5", "#e6dfcb", "#fdf6e3", "#586e75", "#657b83", "#93a1a1", "#b0a890",
      "#268bd2", "#1a6ca8", "rgba(38, 139, 210, 0.08)", "#d6cdb0", "#e6dfcb",
      "#859900", "#268bd2", "#b58900", "#2aa198", "#d33682", "#cb4b16", "#93a1a1",
    ]),
  },
  {
    id: "charcoal",
    name: "Charcoal",
    group: "dark",
    description: "Warm dark, the default night mode",
    colors: colors([
      "#1c1c1e", "#242426", "#2c2c2e", "#323234", "#e5e5e7", "#aeaeb2", "#7c7c80", "#9a9080",
      "#8b93d1", "#a0a8e0", "rgba(139, 147, 209, 0.12)", "#38383a", "#2c2c2e",
      "#a78bfa", "#60a5fa", "#2dd4bf", "#4ade80", "#fbbf24", "#f87171", "#7c7c80",
    ]),
  },
  {
    id: "midnight",
    name: "Midnight",
    group: "dark",
    description: "Deep blue-black, for the late hours",
    colors: colors([
      "#0f1117", "#161922", "#1d212d", "#232838", "#d4d8e8", "#8b90a8", "#5c6178", "#6a6f88",
      "#6c8cff", "#8aa4ff", "rgba(108, 140, 255, 0.12)", "#282d3e", "#1d212d",
      "#c4b5fd", "#93bbfd", "#67e8f9", "#86efac", "#fde68a", "#fca5a5", "#5c6178",
    ]),
  },
  {
    id: "forest",
    name: "Forest",
    group: "dark",
    description: "Deep greens, grounded and natural",
    colors: colors([
      "#141c16", "#1a241c", "#212d24", "#28362b", "#d2e0d5", "#8fa896", "#5f7565", "#708a74",
      "#5dbe6f", "#74d186", "rgba(93, 190, 111, 0.12)", "#2b3a2e", "#212d24",
      "#b5a3f5", "#7cb3ff", "#5eead4", "#86efac", "#fde68a", "#fca5a5", "#5f7565",
    ]),
  },
  {
    id: "obsidian",
    name: "Obsidian",
    group: "dark",
    description: "Pure black, maximum contrast",
    colors: colors([
      "#000000", "#0a0a0a", "#141414", "#1a1a1a", "#e8e8e8", "#a0a0a0", "#666666", "#808080",
      "#8b93d1", "#a0a8e0", "rgba(139, 147, 209, 0.15)", "#1f1f1f", "#141414",
      "#a78bfa", "#60a5fa", "#2dd4bf", "#4ade80", "#fbbf24", "#f87171", "#666666",
    ]),
  },
  {
    id: "ember",
    name: "Ember",
    group: "dark",
    description: "Warm amber accents, cozy darkness",
    colors: colors([
      "#1a1614", "#231e1a", "#2c2520", "#342d27", "#e8ddd4", "#b09e8e", "#7a6b5d", "#8a7968",
      "#d4915c", "#e0a574", "rgba(212, 145, 92, 0.12)", "#3a322b", "#2c2520",
      "#d4a0fa", "#7db8f7", "#5cdcb4", "#98d88e", "#f5c842", "#f09070", "#7a6b5d",
    ]),
  },
  {
    id: "nord",
    name: "Nord",
    group: "dark",
    description: "Arctic blues, clean Scandinavian palette",
    colors: colors([
      "#2e3440", "#3b4252", "#434c5e", "#4c566a", "#eceff4", "#d8dee9", "#81899c", "#616e88",
      "#88c0d0", "#8fbcbb", "rgba(136, 192, 208, 0.12)", "#4c566a", "#434c5e",
      "#b48ead", "#81a1c1", "#8fbcbb", "#a3be8c", "#d08770", "#bf616a", "#616e88",
    ]),
  },
  {
    id: "solarized-dark",
    name: "Solarized",
    group: "dark",
    description: `${SOLARIZED_CREDIT}, dark variant`,
    colors: colors([
      "#002b36", "#073642", "#0a3f4e", "#0a3f4e", "#839496", "#93a1a1", "#586e75", "#4a6068",
      "#268bd2", "#4aa3e0", "rgba(38, 139, 210, 0.12)", "#0a3f4e", "#073642",
      "#859900", "#268bd2", "#b58900", "#2aa198", "#d33682", "#cb4b16", "#586e75",
    ]),
  },
  {
    id: "dracula",
    name: "Dracula",
    group: "dark",
    description: "A vibrant dark theme after the Dracula palette",
    colors: colors([
      "#282a36", "#2d2f3d", "#343746", "#3c3f58", "#f8f8f2", "#ccccd0", "#6272a4", "#4a5380",
      "#bd93f9", "#caa8fb", "rgba(189, 147, 249, 0.12)", "#3c3f58", "#343746",
      "#ff79c6", "#50fa7b", "#8be9fd", "#f1fa8c", "#bd93f9", "#ffb86c", "#6272a4",
    ]),
  },
];

/** The light themes, in catalogue order (Settings' light grid, onboarding). */
export const LIGHT_THEMES: readonly Theme[] = THEMES.filter((t) => t.group === "light");
/** The dark themes, in catalogue order (Settings' dark grid, onboarding). */
export const DARK_THEMES: readonly Theme[] = THEMES.filter((t) => t.group === "dark");

/** The theme with this id, or undefined when the catalogue has none. */
export function getThemeById(id: string): Theme | undefined {
  return THEMES.find((t) => t.id === id);
}
