import { describe, expect, it } from "vitest";
import { COLOR_TOKENS, DARK_THEMES, getThemeById, LIGHT_THEMES, THEMES } from "./themes";
import { tokenProperty } from "./apply-theme";
import { DERIVED_TOKENS, publishedColors } from "./readable-colors";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

const HEX = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const RGBA = /^rgba\((\d{1,3}), (\d{1,3}), (\d{1,3}), (0|1|0?\.\d+)\)$/;

function isColour(value: string): boolean {
  if (HEX.test(value)) return true;
  const m = RGBA.exec(value);
  return !!m && [m[1], m[2], m[3]].every((c) => Number(c) <= 255) && Number(m[4]) <= 1;
}

describe("theme catalogue", () => {
  it("lists the fifteen themes in catalogue order, split by group in that order", () => {
    expect(THEMES.map((t) => t.id)).toEqual([
      "paper", "snow", "latte", "sage", "rose", "sepia", "solarized-light",
      "charcoal", "midnight", "forest", "obsidian", "ember", "nord", "solarized-dark", "dracula",
    ]);
    expect(LIGHT_THEMES.map((t) => t.id)).toEqual(THEMES.slice(0, 7).map((t) => t.id));
    expect(DARK_THEMES.map((t) => t.id)).toEqual(THEMES.slice(7).map((t) => t.id));
    expect(LIGHT_THEMES.every((t) => t.group === "light") && DARK_THEMES.every((t) => t.group === "dark")).toBe(true);
  });

  it.each(THEMES.map((t) => [t.id, t] as const))("%s has all twenty tokens as valid colours", (_id, theme) => {
    expect(Object.keys(theme.colors)).toEqual([...COLOR_TOKENS]);
    const bad = Object.entries(theme.colors).filter(([, v]) => !isColour(v));
    expect(bad).toEqual([]);
    expect(theme.name).not.toBe("");
    expect(theme.description).not.toBe("");
  });

  it("spot-checks colours that views depend on", () => {
    expect(getThemeById("paper")?.colors.accentPrimary).toBe("#353D6D");
    expect(getThemeById("charcoal")?.colors.bgPrimary).toBe("#1c1c1e");
    expect(getThemeById("obsidian")?.colors.accentSubtle).toBe("rgba(139, 147, 209, 0.15)");
    expect(getThemeById("dracula")?.colors.codeNumber).toBe("#bd93f9");
  });

  it("finds themes by id only", () => {
    expect(getThemeById("solarized-dark")?.group).toBe("dark");
    expect(getThemeById("Solarized")).toBeUndefined();
    expect(getThemeById("oled")).toBeUndefined();
  });
});

describe("style sheet defaults", () => {
  // Read as text: the test run does not process style sheets. Paths are from the web root.
  const css = readFileSync(resolve("src/theme/styles/tokens.css"), "utf8");
  const block = (selector: string) => {
    const start = css.indexOf(selector + " {");
    expect(start).toBeGreaterThanOrEqual(0);
    const body = css.slice(start, css.indexOf("}", start));
    return Object.fromEntries([...body.matchAll(/(--qm-[a-z-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
  };

  it.each([
    [":root", "paper"],
    [":root.dark", "charcoal"],
  ])("%s carries the colours of %s, so the first paint matches a theme", (selector, id) => {
    const values = block(selector);
    const theme = getThemeById(id)!;
    const published = publishedColors(theme);
    for (const token of [...COLOR_TOKENS, ...DERIVED_TOKENS]) expect([token, values[tokenProperty(token)]]).toEqual([token, published[token]]);
  });

  it("defines the token names that markup uses but no theme sets", () => {
    const values = block(":root");
    expect(values["--qm-border"]).toBe("var(--qm-border-default)");
    expect(values["--qm-accent"]).toBe("var(--qm-accent-primary)");
    expect(values["--qm-bg-quaternary"]).toMatch(/var\(--qm-/);
  });
});
