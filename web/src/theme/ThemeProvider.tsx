// The theme context: the outermost context of the page. It owns the user's
// theme preference, follows the system scheme in system mode and publishes
// the active theme on the root element.
import { createContext, createSignal, onCleanup, onMount, useContext, type Accessor, type JSX } from "solid-js";
import { applyTheme } from "./apply-theme";
import {
  getSystemScheme,
  loadThemePrefs,
  nextThemeMode,
  resolveTheme,
  saveThemePrefs,
  systemSchemeQuery,
  THEME_PREFS_KEY,
  type ThemeMode,
  type ThemePrefs,
} from "./theme-prefs";
import { DEFAULT_LIGHT_THEME, getThemeById, THEMES, type Theme, type ThemeGroup } from "./themes";

/** What `useTheme` gives: the preference, the active theme and their setters. */
export interface ThemeContextValue {
  mode: Accessor<ThemeMode>;
  active: Accessor<Theme>;
  resolvedGroup: Accessor<ThemeGroup>;
  lightThemeId: Accessor<string>;
  darkThemeId: Accessor<string>;
  setMode: (mode: ThemeMode) => void;
  /** Ignored unless the id names a light theme. */
  setLightTheme: (id: string) => void;
  /** Ignored unless the id names a dark theme. */
  setDarkTheme: (id: string) => void;
  /** Next mode in the ring system → light → dark → system. */
  cycle: () => void;
  themes: readonly Theme[];
}

const ThemeContext = createContext<ThemeContextValue>();

/** Provides the theme preference and publishes the active theme; takes only its children. */
export function ThemeProvider(props: { children?: JSX.Element }): JSX.Element {
  const initial = loadThemePrefs();
  const [mode, setModeSignal] = createSignal<ThemeMode>(initial.mode);
  const [lightThemeId, setLightId] = createSignal(initial.lightTheme);
  const [darkThemeId, setDarkId] = createSignal(initial.darkTheme);
  const [active, setActive] = createSignal<Theme>(resolveTheme(initial));

  const current = (): ThemePrefs => ({ mode: mode(), lightTheme: lightThemeId(), darkTheme: darkThemeId() });

  // The one step behind every change: resolve, publish, store.
  const apply = (prefs: ThemePrefs) => {
    const theme = resolveTheme(prefs, getSystemScheme());
    setActive(theme);
    applyTheme(theme);
    saveThemePrefs(prefs);
  };

  const setMode = (next: ThemeMode) => {
    setModeSignal(next);
    apply(current());
  };
  const pick = (group: ThemeGroup, id: string, set: (id: string) => void) => {
    if (getThemeById(id)?.group !== group) return;
    set(id);
    apply(current());
  };

  // Another tab of the profile stored a preference: shown here too, without storing it again.
  const onStorage = (event: StorageEvent) => {
    if (event.key !== THEME_PREFS_KEY) return;
    const prefs = loadThemePrefs();
    setModeSignal(prefs.mode);
    setLightId(prefs.lightTheme);
    setDarkId(prefs.darkTheme);
    const theme = resolveTheme(prefs, getSystemScheme());
    setActive(theme);
    applyTheme(theme);
  };

  onMount(() => {
    applyTheme(active());
    window.addEventListener("storage", onStorage);
    onCleanup(() => window.removeEventListener("storage", onStorage));
    const query = systemSchemeQuery();
    if (!query) return;
    const onSchemeChange = () => {
      if (mode() === "system") apply(current());
    };
    query.addEventListener("change", onSchemeChange);
    onCleanup(() => query.removeEventListener("change", onSchemeChange));
  });

  const value: ThemeContextValue = {
    mode,
    active,
    resolvedGroup: () => active().group,
    lightThemeId,
    darkThemeId,
    setMode,
    setLightTheme: (id) => pick("light", id, setLightId),
    setDarkTheme: (id) => pick("dark", id, setDarkId),
    cycle: () => setMode(nextThemeMode(mode())),
    themes: THEMES,
  };
  return <ThemeContext.Provider value={value}>{props.children}</ThemeContext.Provider>;
}

/** The theme context; fails outside a `ThemeProvider`. */
export function useTheme(): ThemeContextValue {
  const ctx = useContext(ThemeContext);
  if (!ctx) throw new Error("useTheme must be used within a ThemeProvider");
  return ctx;
}

const DEFAULT_ACTIVE: Accessor<Theme> = () => getThemeById(DEFAULT_LIGHT_THEME)!;

/**
 * The active theme, for colours a view computes for it (a tag's readable shade); outside a
 * `ThemeProvider` (a widget shown on its own) the style sheet's default, Paper.
 */
export function useActiveTheme(): Accessor<Theme> {
  return useContext(ThemeContext)?.active ?? DEFAULT_ACTIVE;
}
