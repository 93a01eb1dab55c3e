import { describe, expect, it } from "vitest";
import { contrastRatio, mixSrgb, over, parseColor, toHex } from "./contrast";
import { publishedColors } from "./readable-colors";
import { readableTint, resolveColor } from "./readable-tint";
import { THEMES, getThemeById, type Theme } from "./themes";
import { DEFAULT_TAG_COLOR, TAG_PALETTE } from "../components/tags/tag-colors";

/** Colours users pick beside the palette: pale, near the page's own, black and white, half-tones. */
const USER_COLORS = ["#ffff66", "#fff3bf", "#fafafa", "#000000", "#ffffff", "#7f7f00", "#00ffff", "#ff00ff", "#808080"];
const SURFACES = ["bgPrimary", "bgSecondary", "bgTertiary", "bgElevated"] as const;
const TINT = 0x20 / 255;

/** The worst contrast of `text` over `color`'s tint on every surface of `theme`. */
function worstOnChip(text: string, color: string, theme: Theme): number {
  const published = publishedColors(theme);
  const base = parseColor(published.bgPrimary);
  return Math.min(
    ...SURFACES.map((s) => {
      const chip = over({ ...parseColor(color), a: TINT }, over(parseColor(published[s]), base));
      return contrastRatio(parseColor(text), chip);
    }),
  );
}

describe("readableTint", () => {
  it.each(THEMES.map((t) => [`${t.name} (${t.group})`, t] as const))("%s: every palette and user colour reads on its own chip", (_name, theme) => {
    const short: string[] = [];
    for (const color of [...TAG_PALETTE, DEFAULT_TAG_COLOR, ...USER_COLORS]) {
      const text = readableTint(color, theme, { tint: TINT, on: SURFACES });
      const r = worstOnChip(text, color, theme);
      if (r < 4.5) short.push(`${color} as ${text}: ${r.toFixed(2)}`);
    }
    expect(short).toEqual([]);
  });

  it("keeps a colour that reads, and moves one that does not only as far as it must, towards black or white by the theme", () => {
    const paper = getThemeById("paper")!;
    const charcoal = getThemeById("charcoal")!;
    expect(readableTint("#1c1c1e", paper, { tint: TINT, on: SURFACES })).toBe("#1c1c1e");
    expect(readableTint("#e5e5e7", charcoal, { tint: TINT, on: SURFACES })).toBe("#e5e5e7");
    for (const [theme, color, ink] of [
      [paper, "#fab005", "#000000"],
      [charcoal, "#228be6", "#ffffff"],
    ] as const) {
      const text = readableTint(color, theme, { tint: TINT, on: SURFACES });
      expect(text).not.toBe(color);
      // On the line from the colour to the ink: the hue is kept.
      const [c, t, k] = [color, text, ink].map(parseColor);
      const channel = (["r", "g", "b"] as const).reduce((a, b) => (Math.abs(k[b] - c[b]) > Math.abs(k[a] - c[a]) ? b : a));
      const share = (t[channel] - c[channel]) / (k[channel] - c[channel]);
      const onLine = mixSrgb(k, c, share);
      for (const x of ["r", "g", "b"] as const) expect(Math.abs(onLine[x] - t[x])).toBeLessThan(2.5 / 255);
      // A step less would not read.
      const less = toHex(mixSrgb(k, c, share - 0.03));
      expect(worstOnChip(less, color, theme)).toBeLessThan(4.5);
    }
  });

  it("reads the theme's tokens as the page does, and gives a colour it cannot read back as it is", () => {
    const nord = getThemeById("nord")!;
    expect(resolveColor("var(--qm-accent-primary)", nord)).toEqual(parseColor(publishedColors(nord).accentPrimary));
    expect(resolveColor("var(--qm-nothing-such)", nord)).toBeNull();
    expect(readableTint("tomato", nord, { tint: 0, on: ["bgPrimary"] })).toBe("tomato");
    const text = readableTint("var(--qm-accent-primary)", nord, { tint: TINT, on: SURFACES, min: 3 });
    expect(text).toMatch(/^#[0-9a-f]{6}$/);
  });
});
