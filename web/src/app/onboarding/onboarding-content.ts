// The texts and choices of the first-run welcome's four steps.
import { DARK_THEMES, LIGHT_THEMES, type Theme, type ThemeGroup } from "../../theme/themes";
import type { ThemeMode } from "../../theme/theme-prefs";

/** How many steps the welcome has. */
export const STEP_COUNT = 4;

/** The mode buttons of the appearance step. */
export const MODE_BUTTONS: readonly { mode: ThemeMode; label: string }[] = [
  { mode: "system", label: "Auto" },
  { mode: "light", label: "Light" },
  { mode: "dark", label: "Dark" },
];

const CARD_THEMES: Record<ThemeGroup, readonly string[]> = {
  light: ["paper", "snow", "sepia", "sage", "solarized-light"],
  dark: ["midnight", "charcoal", "dracula", "nord", "obsidian"],
};

/** The five theme cards of a group, in the catalogue's order. */
export function themeCards(group: ThemeGroup): Theme[] {
  const themes = group === "light" ? LIGHT_THEMES : DARK_THEMES;
  return themes.filter((t) => CARD_THEMES[group].includes(t.id));
}

/** The line under the theme cards. */
export const THEME_COUNT_LINE = `${LIGHT_THEMES.length + DARK_THEMES.length} themes available — explore them all in Settings.`;

/** The feature cards of the third step. */
export const FEATURES: readonly { id: "journal" | "tasks" | "notes" | "timer"; title: string; description: string; detail: string }[] = [
  {
    id: "journal",
    title: "Daily Journal",
    description: "Start each day with a guided template — Stoic Journal, Gratitude, Bullet Journal, and more.",
    detail: "Change your template in Settings → Daily Note Template.",
  },
  {
    id: "tasks",
    title: "Tasks & Planning",
    description: "Priorities, due dates, tags. Tasks due today show on your daily page.",
    detail: "Create tasks from any note with markdown checkboxes.",
  },
  {
    id: "notes",
    title: "Notes & Markdown",
    description: "Full markdown with wiki-links, folders, tags, tables, and full-text search.",
    detail: "Prose mode cleans up markdown as you type.",
  },
  {
    id: "timer",
    title: "Focus Timer",
    description: "Built-in Pomodoro timer. Focus mode dims everything except your writing.",
    detail: "Tracks focus sessions in your daily stats.",
  },
];

/** The shortcut rows of the last step: the key after the Mod sign, and what it does. */
export const SHORTCUT_ROWS: readonly { key: string; description: string }[] = [
  { key: "K", description: "Command palette — search anything" },
  { key: "N", description: "Create a new note" },
  { key: "B", description: "Bold text" },
  { key: "I", description: "Italic text" },
];

/** The tips of the last step. */
export const TIPS: readonly { emoji: string; text: string }[] = [
  { emoji: "📓", text: "Your daily journal auto-creates each morning on the Today page" },
  { emoji: "🏷️", text: "Use tags to organize — notes and tasks share the same tags" },
  { emoji: "📦", text: "Import from other apps via Settings → Import" },
  { emoji: "💾", text: "Everything auto-saves. Export anytime from Settings" },
  { emoji: "🎨", text: "Switch themes instantly from the sidebar (bottom-left)" },
];
