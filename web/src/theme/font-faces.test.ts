import path from "node:path";
import { describe, expect, it } from "vitest";
import { FONT_FAMILIES, fontFaceRules } from "../../tools/font-faces";

const rules = fontFaceRules(path.resolve("node_modules"));
const faces = [...rules.matchAll(/@font-face \{([^}]*)\}/g)].map(([, body]) => ({
  family: /font-family: '([^']+)'/.exec(body)![1],
  style: /font-style: (\w+)/.exec(body)![1],
  weight: Number(/font-weight: (\d+)/.exec(body)![1]),
  src: /src: ([^;]+);/.exec(body)![1],
  range: /unicode-range: ([^;]+);/.exec(body)?.[1],
}));

describe("the page's font faces", () => {
  it("ship each family's used weights and styles in latin and latin-ext, and nothing else", () => {
    const got = [...new Set(faces.map((f) => `${f.family} ${f.weight} ${f.style}`))].sort();
    expect(got).toEqual([
      "Inter 400 italic", "Inter 400 normal", "Inter 500 normal", "Inter 600 normal", "Inter 700 normal",
      "JetBrains Mono 400 normal", "JetBrains Mono 500 normal",
      "Source Serif 4 400 italic", "Source Serif 4 400 normal", "Source Serif 4 600 normal", "Source Serif 4 700 italic", "Source Serif 4 700 normal",
    ]);
    const perFace = FONT_FAMILIES.reduce((n, f) => n + f.upright.length + f.italic.length, 0);
    expect(faces).toHaveLength(perFace * 2);
    expect(faces.every((f) => f.range)).toBe(true);
  });

  it("name one woff2 file of the installed package each, never another origin", () => {
    for (const face of faces) expect(face.src).toMatch(/^url\("@fontsource\/[\w-]+\/files\/[\w-]+-(latin|latin-ext)-\d+-(normal|italic)\.woff2"\) format\("woff2"\)$/);
  });
});
