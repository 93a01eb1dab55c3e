import { describe, expect, it } from "vitest";
import { contrastRatio, over, parseColor } from "./contrast";
import { CONTRAST_PAIRS, groundColor, publishedColors } from "./readable-colors";
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { THEMES, getThemeById } from "./themes";


describe("published theme colours", () => {
  it.each(THEMES.map((t) => [`${t.name} (${t.group})`, t] as const))("%s: every text and control pair reaches its contrast", (_name, theme) => {
    const colors = publishedColors(theme);
    const short: string[] = [];
    for (const pair of CONTRAST_PAIRS) {
      for (const ground of pair.on) {
        const bg = groundColor(ground, colors);
        const r = contrastRatio(over(parseColor(colors[pair.fg]), bg), bg);
        if (r < pair.min) short.push(`${pair.fg} on ${String(ground)}: ${r.toFixed(2)}`);
      }
    }
    expect(short).toEqual([]);
  });

  it("keeps a theme's colours where they already read, and only darkens a light theme's short ones", () => {
    const paper = getThemeById("paper")!;
    const published = publishedColors(paper);
    expect([published.fgPrimary, published.bgPrimary, published.accentPrimary]).toEqual([paper.colors.fgPrimary, paper.colors.bgPrimary, paper.colors.accentPrimary]);
    // The comment grey was too light for 4.5:1: darker, still a grey.
    const [before, after] = [parseColor(paper.colors.codeComment), parseColor(published.codeComment)];
    expect(after.r).toBeLessThan(before.r);
    expect(Math.abs(after.r - after.b)).toBeLessThan(0.05);
    expect(published.onAccent).toBe("#ffffff");
    // A dark theme's light accent takes the theme's dark background for its button text.
    expect(publishedColors(getThemeById("charcoal")!).onAccent).toBe("#1c1c1e");
  });
});

describe("the backup reminder", () => {
  it.each(THEMES.map((t) => [`${t.name} (${t.group})`, t] as const))("%s: its title stays amber, moved only as far as it must", (_name, theme) => {
    const { reminderTitle, reminderCard } = publishedColors(theme);
    const title = parseColor(reminderTitle);
    expect(title.r).toBeGreaterThan(title.g);
    expect(title.g).toBeGreaterThan(title.b);
    // One step less of the nudge would fall short.
    const card = parseColor(reminderCard);
    const r = contrastRatio(title, card);
    expect(r).toBeGreaterThanOrEqual(4.5);
    if (theme.group === "light") expect(r).toBeLessThan(4.8);
  });
});

describe("text on accent fills", () => {
  // White on a dark theme's light accent reads at about 2:1; `--qm-on-accent` is measured for every theme.
  it("is drawn in the on-accent colour wherever a component fills with the accent", () => {
    const sources = readdirSync(resolve("src"), { recursive: true, encoding: "utf8" }).filter((f) => f.endsWith(".tsx") && !f.includes(".test."));
    const white: string[] = [];
    for (const file of sources) {
      readFileSync(resolve("src", file), "utf8")
        .split("\n")
        .forEach((line, i) => {
          if (/bg-qm-accent(?![-\w])/.test(line) && /\btext-white\b/.test(line)) white.push(`${file}:${i + 1}`);
        });
    }
    expect(sources.length).toBeGreaterThan(50);
    expect(white).toEqual([]);
  });
});
