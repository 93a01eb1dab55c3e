// Publishes the active theme on the root element, where the style sheet and
// every view's utilities read it.
import { DERIVED_TOKENS, publishedColors, type PublishedToken } from "./readable-colors";
import { COLOR_TOKENS, type Theme } from "./themes";

/** The style property of a colour token: `bgPrimary` → `--qm-bg-primary`. */
export function tokenProperty(token: PublishedToken): string {
  return "--qm-" + token.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
}

/**
 * Sets the root's `dark` class by the theme's group (dropping the retired
 * `oled` class) and writes the twenty `--qm-` properties inline, in token order,
 * with the colours that fall short of their contrast made readable, then the
 * text colour on accent fills (`--qm-on-accent`) and the backup reminder's card
 * and title (`--qm-reminder-card`, `--qm-reminder-title`).
 */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.classList.remove("dark", "oled");
  if (theme.group === "dark") root.classList.add("dark");
  const colors = publishedColors(theme);
  for (const token of [...COLOR_TOKENS, ...DERIVED_TOKENS]) root.style.setProperty(tokenProperty(token), colors[token]);
}
