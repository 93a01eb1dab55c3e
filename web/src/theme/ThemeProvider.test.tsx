import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { probeContext } from "../test-kit/probe-context";
import { LEGACY_THEME_KEY, THEME_PREFS_KEY } from "./theme-prefs";
import { ThemeProvider, useTheme, type ThemeContextValue } from "./ThemeProvider";

// A controllable "(prefers-color-scheme: dark)" query.
function fakeSystemScheme(initialDark: boolean) {
  let dark = initialDark;
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    media: "(prefers-color-scheme: dark)",
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  };
  vi.stubGlobal("matchMedia", vi.fn(() => query));
  return {
    set(next: boolean) {
      dark = next;
      listeners.forEach((fn) => fn());
    },
  };
}

function mountTheme(): ThemeContextValue {
  return probeContext(ThemeProvider, useTheme);
}

const root = () => document.documentElement;
const bg = () => root().style.getPropertyValue("--qm-bg-primary");
const stored = () => JSON.parse(localStorage.getItem(THEME_PREFS_KEY) ?? "null");

beforeEach(() => {
  localStorage.clear();
  root().className = "";
  root().removeAttribute("style");
});
afterEach(() => vi.unstubAllGlobals());

describe("ThemeProvider", () => {
  it("with nothing stored and a dark system, publishes charcoal without storing anything", () => {
    fakeSystemScheme(true);
    const theme = mountTheme();
    expect(theme.active().id).toBe("charcoal");
    expect(theme.resolvedGroup()).toBe("dark");
    expect(root().classList.contains("dark")).toBe(true);
    expect(bg()).toBe("#1c1c1e");
    // Charcoal's comment grey, lightened to reach 4.5:1 on the code backgrounds.
    expect(root().style.getPropertyValue("--qm-code-comment")).toBe("#949497");
    expect(localStorage.getItem(THEME_PREFS_KEY)).toBeNull();
  });

  it("follows the system scheme live in system mode, storing on each switch", () => {
    const system = fakeSystemScheme(false);
    const theme = mountTheme();
    expect([theme.active().id, root().classList.contains("dark")]).toEqual(["paper", false]);
    system.set(true);
    expect([theme.active().id, root().classList.contains("dark"), bg()]).toEqual(["charcoal", true, "#1c1c1e"]);
    expect(stored()).toEqual({ mode: "system", lightTheme: "paper", darkTheme: "charcoal" });
    system.set(false);
    expect([theme.active().id, bg()]).toEqual(["paper", "#fafaf8"]);
  });

  it("shows a preference another tab stored, without storing it again", () => {
    fakeSystemScheme(false);
    const theme = mountTheme();
    const other = JSON.stringify({ mode: "dark", lightTheme: "paper", darkTheme: "charcoal" });
    localStorage.setItem(THEME_PREFS_KEY, other);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    window.dispatchEvent(new StorageEvent("storage", { key: THEME_PREFS_KEY }));
    expect([theme.mode(), theme.active().id, root().classList.contains("dark"), bg()]).toEqual(["dark", "charcoal", true, "#1c1c1e"]);
    expect(setItem).not.toHaveBeenCalled();
    setItem.mockRestore();
  });

  it("ignores the system scheme in a fixed mode", () => {
    const system = fakeSystemScheme(false);
    const theme = mountTheme();
    theme.setMode("light");
    localStorage.clear();
    system.set(true);
    expect(theme.active().id).toBe("paper");
    expect(root().classList.contains("dark")).toBe(false);
    expect(localStorage.getItem(THEME_PREFS_KEY)).toBeNull();
  });

  it("cycles system → light → dark → system, publishing and storing each step", () => {
    fakeSystemScheme(false);
    const theme = mountTheme();
    const seen: string[] = [];
    for (let i = 0; i < 3; i++) {
      theme.cycle();
      seen.push(`${theme.mode()}:${theme.active().id}:${stored().mode}`);
    }
    expect(seen).toEqual(["light:paper:light", "dark:charcoal:dark", "system:paper:system"]);
  });

  it.each([
    ["setLightTheme", "charcoal"],
    ["setLightTheme", "no-such-theme"],
    ["setDarkTheme", "paper"],
    ["setDarkTheme", "no-such-theme"],
  ] as const)("%s(%s) changes nothing and stores nothing", (setter, id) => {
    fakeSystemScheme(false);
    const theme = mountTheme();
    theme[setter](id);
    expect([theme.lightThemeId(), theme.darkThemeId(), theme.active().id]).toEqual(["paper", "charcoal", "paper"]);
    expect(localStorage.getItem(THEME_PREFS_KEY)).toBeNull();
  });

  it("applies a theme of the active group at once and stores it", () => {
    fakeSystemScheme(true);
    const theme = mountTheme();
    theme.setLightTheme("sepia");
    expect(theme.active().id).toBe("charcoal");
    theme.setDarkTheme("nord");
    expect([theme.active().id, bg()]).toEqual(["nord", "#2e3440"]);
    expect(stored()).toEqual({ mode: "system", lightTheme: "sepia", darkTheme: "nord" });
  });

  it("lets a stored dark theme chosen for the light group decide the dark class", () => {
    fakeSystemScheme(false);
    localStorage.setItem(THEME_PREFS_KEY, JSON.stringify({ mode: "light", lightTheme: "dracula", darkTheme: "charcoal" }));
    const theme = mountTheme();
    expect([theme.active().id, theme.resolvedGroup(), root().classList.contains("dark")]).toEqual(["dracula", "dark", true]);
  });

  it("starts from an older oled preference as obsidian", () => {
    fakeSystemScheme(false);
    localStorage.setItem(LEGACY_THEME_KEY, "oled");
    root().classList.add("oled");
    const theme = mountTheme();
    expect([theme.mode(), theme.darkThemeId(), theme.active().id]).toEqual(["dark", "obsidian", "obsidian"]);
    expect(root().className).toBe("dark");
    expect(localStorage.getItem(LEGACY_THEME_KEY)).toBeNull();
  });
});
