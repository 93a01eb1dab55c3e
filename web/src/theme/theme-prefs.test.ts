import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  LEGACY_THEME_KEY,
  loadThemePrefs,
  nextThemeMode,
  resolveTheme,
  saveThemePrefs,
  THEME_PREFS_KEY,
  type ThemePrefs,
} from "./theme-prefs";

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

const prefs = (mode: ThemePrefs["mode"], lightTheme = "paper", darkTheme = "charcoal"): ThemePrefs => ({
  mode,
  lightTheme,
  darkTheme,
});

describe("loadThemePrefs", () => {
  it.each<[string, string | null, string | null, ThemePrefs]>([
    ["nothing stored", null, null, prefs("system")],
    ["a full record", '{"mode":"dark","lightTheme":"sage","darkTheme":"nord"}', null, prefs("dark", "sage", "nord")],
    ["missing and null fields", '{"mode":"light","darkTheme":null}', null, prefs("light")],
    ["an unknown mode", '{"mode":"sepia","lightTheme":"rose"}', null, prefs("system", "rose")],
    ["an id no theme has (kept as stored)", '{"mode":"light","lightTheme":"gone"}', null, prefs("light", "gone")],
    ["malformed JSON, no older key", "{oops", null, prefs("system")],
    ["malformed JSON, older key present", "{oops", "light", prefs("light")],
    ["JSON null", "null", "dark", prefs("dark")],
    ["new key wins over the older one", '{"mode":"light"}', "oled", prefs("light")],
    ["older system", null, "system", prefs("system")],
    ["older light", null, "light", prefs("light")],
    ["older dark", null, "dark", prefs("dark")],
    ["older oled", null, "oled", prefs("dark", "paper", "obsidian")],
    ["older unknown value", null, "neon", prefs("dark")],
    ["fields of the wrong kind fall back alone", '{"mode":["dark"],"lightTheme":7,"darkTheme":"nord"}', null, prefs("system", "paper", "nord")],
    ["a JSON list", "[1,2]", null, prefs("system")],
    ["a JSON text, older key present", '"dark"', "light", prefs("light")],
    ["a huge unreadable value", "{" + "x".repeat(2_000_000), null, prefs("system")],
  ])("%s", (_name, stored, legacy, expected) => {
    if (stored !== null) localStorage.setItem(THEME_PREFS_KEY, stored);
    if (legacy !== null) localStorage.setItem(LEGACY_THEME_KEY, legacy);
    expect(loadThemePrefs()).toEqual(expected);
  });

  it("converts the older key once: removes it and stores the converted preference", () => {
    localStorage.setItem(LEGACY_THEME_KEY, "oled");
    expect(loadThemePrefs()).toEqual(prefs("dark", "paper", "obsidian"));
    expect(localStorage.getItem(LEGACY_THEME_KEY)).toBeNull();
    expect(JSON.parse(localStorage.getItem(THEME_PREFS_KEY)!)).toEqual(prefs("dark", "paper", "obsidian"));
    // The next start reads the same choice from the new key.
    expect(loadThemePrefs()).toEqual(prefs("dark", "paper", "obsidian"));
  });

  it("writes nothing when there was nothing to convert", () => {
    loadThemePrefs();
    expect(localStorage.length).toBe(0);
  });
});

describe("saveThemePrefs", () => {
  it("stores the whole record as JSON", () => {
    saveThemePrefs(prefs("light", "latte", "ember"));
    expect(JSON.parse(localStorage.getItem(THEME_PREFS_KEY)!)).toEqual(prefs("light", "latte", "ember"));
  });
});

describe("resolveTheme", () => {
  it.each<[string, ThemePrefs, "light" | "dark", string]>([
    ["system follows a dark scheme", prefs("system", "sage", "nord"), "dark", "nord"],
    ["system follows a light scheme", prefs("system", "sage", "nord"), "light", "sage"],
    ["light ignores the scheme", prefs("light", "snow"), "dark", "snow"],
    ["dark ignores the scheme", prefs("dark", "snow", "dracula"), "light", "dracula"],
    ["unknown light id falls back to paper", prefs("light", "gone"), "dark", "paper"],
    ["unknown dark id falls back to charcoal", prefs("dark", "paper", "gone"), "light", "charcoal"],
    ["a dark theme chosen as light theme is used as is", prefs("light", "midnight"), "light", "midnight"],
  ])("%s", (_name, p, scheme, id) => {
    expect(resolveTheme(p, scheme).id).toBe(id);
  });
});

describe("nextThemeMode", () => {
  it.each([
    ["system", "light"],
    ["light", "dark"],
    ["dark", "system"],
  ] as const)("%s → %s", (from, to) => {
    expect(nextThemeMode(from)).toBe(to);
  });
});
