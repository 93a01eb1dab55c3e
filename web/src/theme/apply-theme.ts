// Publishes the active theme on the root element, where the style sheet and
// every view's utilities read it.
import { COLOR_TOKENS, type ColorToken, type Theme } from "./themes";

/** The style property of a colour token: `bgPrimary` → `--qm-bg-primary`. */
export function tokenProperty(token: ColorToken): string {
  return "--qm-" + token.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
}

/**
 * Sets the root's `dark` class by the theme's group (dropping the retired
 * `oled` class) and writes the twenty `--qm-` properties inline, in token order.
 */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.classList.remove("dark", "oled");
  if (theme.group === "dark") root.classList.add("dark");
  for (const token of COLOR_TOKENS) root.style.setProperty(tokenProperty(token), theme.colors[token]);
}
