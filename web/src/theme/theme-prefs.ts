// The user's theme preference: how it is stored, read back (including the
// older single-value key) and turned into the one active theme.
import { DEFAULT_DARK_THEME, DEFAULT_LIGHT_THEME, getThemeById, type Theme, type ThemeGroup } from "./themes";

/** How the active group is chosen: by the system's colour scheme, or fixed. */
export type ThemeMode = "system" | "light" | "dark";

/** The stored theme preference: a mode and the theme chosen for each group. */
export interface ThemePrefs {
  mode: ThemeMode;
  lightTheme: string;
  darkTheme: string;
}

/** Local-storage key of the preference (JSON of the whole record). */
export const THEME_PREFS_KEY = "quillmoor_theme_prefs";
/** The older single-value key ("system", "light", "dark" or "oled"), converted once and removed. */
export const LEGACY_THEME_KEY = "quillmoor_theme";

/** The modes in the order the theme button cycles through them. */
export const THEME_MODES: readonly ThemeMode[] = ["system", "light", "dark"];

const DARK_QUERY = "(prefers-color-scheme: dark)";

/** The preference of a first start. */
export function defaultThemePrefs(): ThemePrefs {
  return { mode: "system", lightTheme: DEFAULT_LIGHT_THEME, darkTheme: DEFAULT_DARK_THEME };
}

/** The mode after `mode` in the ring system → light → dark → system. */
export function nextThemeMode(mode: ThemeMode): ThemeMode {
  const i = THEME_MODES.indexOf(mode);
  return THEME_MODES[(i + 1) % THEME_MODES.length];
}

// A mode that is not one of the three would resolve to no group at all and
// leave the page uncoloured; read it as "system" instead.
function readMode(value: unknown): ThemeMode {
  return THEME_MODES.includes(value as ThemeMode) ? (value as ThemeMode) : "system";
}

function readId(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

function storage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined; // access itself can throw where storage is disabled
  }
}

/** Writes the whole preference as JSON under `THEME_PREFS_KEY`; a storage failure reaches the caller. */
export function saveThemePrefs(prefs: ThemePrefs): void {
  const store = storage();
  if (!store) return;
  store.setItem(
    THEME_PREFS_KEY,
    JSON.stringify({ mode: prefs.mode, lightTheme: prefs.lightTheme, darkTheme: prefs.darkTheme }),
  );
}

function readCurrent(store: Storage): ThemePrefs | undefined {
  try {
    const text = store.getItem(THEME_PREFS_KEY);
    if (!text) return undefined;
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== "object") return undefined;
    const p = parsed as Record<string, unknown>;
    return {
      mode: readMode(p.mode),
      lightTheme: readId(p.lightTheme, DEFAULT_LIGHT_THEME),
      darkTheme: readId(p.darkTheme, DEFAULT_DARK_THEME),
    };
  } catch {
    // Text that is not JSON counts as nothing stored: the defaults apply.
    return undefined;
  }
}

function convertLegacy(store: Storage): ThemePrefs | undefined {
  let old: string | null;
  try {
    old = store.getItem(LEGACY_THEME_KEY);
  } catch {
    return undefined;
  }
  if (!old) return undefined;
  const prefs: ThemePrefs = {
    mode: old === "system" ? "system" : old === "light" ? "light" : "dark",
    lightTheme: DEFAULT_LIGHT_THEME,
    darkTheme: old === "oled" ? "obsidian" : DEFAULT_DARK_THEME,
  };
  // Stored at once: the old key goes away now, so waiting for the next change
  // would lose the choice on a reload before it.
  try {
    saveThemePrefs(prefs);
    store.removeItem(LEGACY_THEME_KEY);
  } catch {
    // Keep the old key when the new one cannot be written; it is tried again next start.
  }
  return prefs;
}

/**
 * Reads the stored preference; falls back to converting the older key, then
 * to the defaults. Unreadable values are ignored without a message.
 */
export function loadThemePrefs(): ThemePrefs {
  const store = storage();
  if (!store) return defaultThemePrefs();
  return readCurrent(store) ?? convertLegacy(store) ?? defaultThemePrefs();
}

/** "dark" when the system prefers a dark scheme, else "light" (also where no window exists). */
export function getSystemScheme(): ThemeGroup {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return "light";
  return window.matchMedia(DARK_QUERY).matches ? "dark" : "light";
}

/** The media query whose changes the theme follows in system mode, or undefined without a window. */
export function systemSchemeQuery(): MediaQueryList | undefined {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return undefined;
  return window.matchMedia(DARK_QUERY);
}

/**
 * The active theme for a preference and a system scheme: the chosen id of the
 * effective group, or that group's default when the id names no theme. The
 * found theme's own group is not checked.
 */
export function resolveTheme(prefs: ThemePrefs, scheme: ThemeGroup = getSystemScheme()): Theme {
  const group: ThemeGroup = prefs.mode === "system" ? scheme : prefs.mode === "light" ? "light" : "dark";
  const id = group === "light" ? prefs.lightTheme : prefs.darkTheme;
  return getThemeById(id) ?? getThemeById(group === "light" ? DEFAULT_LIGHT_THEME : DEFAULT_DARK_THEME)!;
}
