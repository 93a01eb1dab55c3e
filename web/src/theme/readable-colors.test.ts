import { describe, expect, it } from "vitest";
import { contrastRatio, over, parseColor } from "./contrast";
import { CONTRAST_PAIRS, publishedColors } from "./readable-colors";
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { CHIP_TEXT_TAG_SHARE, TAG_PALETTE, DEFAULT_TAG_COLOR, tagChipTextMix } from "../components/tags/tag-colors";
import { THEMES, getThemeById } from "./themes";

const ratio = (fg: string, bg: string, base: string) => {
  const ground = over(parseColor(bg), parseColor(base));
  return contrastRatio(over(parseColor(fg), ground), ground);
};

describe("published theme colours", () => {
  it.each(THEMES.map((t) => [`${t.name} (${t.group})`, t] as const))("%s: every text and control pair reaches its contrast", (_name, theme) => {
    const colors = publishedColors(theme);
    const short: string[] = [];
    for (const pair of CONTRAST_PAIRS) {
      for (const bg of pair.on) {
        const r = ratio(colors[pair.fg], colors[bg], colors.bgPrimary);
        if (r < pair.min) short.push(`${pair.fg} on ${bg}: ${r.toFixed(2)}`);
      }
    }
    expect(short).toEqual([]);
  });

  it.each(THEMES.map((t) => [`${t.name} (${t.group})`, t] as const))("%s: tag chip text reads on its tinted chip", (_name, theme) => {
    const colors = publishedColors(theme);
    const short: string[] = [];
    for (const tag of [...TAG_PALETTE, DEFAULT_TAG_COLOR]) {
      const text = tagChipTextMix(parseColor(tag), theme.group);
      for (const surface of ["bgPrimary", "bgSecondary", "bgElevated"] as const) {
        const chip = over({ ...parseColor(tag), a: 0x20 / 255 }, parseColor(colors[surface]));
        const r = contrastRatio(text, chip);
        if (r < 4.5) short.push(`${tag} on ${surface}: ${r.toFixed(2)}`);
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

describe("the style sheet's chip mix", () => {
  it("uses the shares the contrast check measured", () => {
    const css = readFileSync(resolve("src/theme/styles/tokens.css"), "utf8");
    const shares = [...css.matchAll(/--qm-chip-tag-share:\s*(\d+)%;/g)].map((m) => Number(m[1]) / 100);
    expect(shares).toEqual([CHIP_TEXT_TAG_SHARE.light, CHIP_TEXT_TAG_SHARE.dark]);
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
