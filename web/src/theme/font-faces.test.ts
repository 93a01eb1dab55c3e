import path from "node:path";
import { describe, expect, it } from "vitest";
import { FIRST_SCREEN_FACES, FONT_FAMILIES, fontFaceRules, latinFaceFile, preloadFirstScreenFaces } from "../../tools/font-faces";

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

describe("the first screen's faces", () => {
  /** The host page's tags from the plugin, for a build that emitted `files` (package name to built name). */
  function preloads(files: Record<string, string>) {
    const bundle = Object.fromEntries(
      Object.entries(files).map(([name, fileName]) => [fileName, { type: "asset", names: [name], fileName }]),
    );
    const hook = preloadFirstScreenFaces().transformIndexHtml as { handler: (html: string, ctx: unknown) => unknown };
    return hook.handler("", { bundle }) as { attrs: Record<string, unknown> }[];
  }

  it("are shipped faces whose Latin file the rules load", () => {
    for (const face of FIRST_SCREEN_FACES) {
      const file = latinFaceFile(face);
      const rule = faces.find((f) => f.src.includes(`/files/${file}"`));
      expect(rule, file).toMatchObject({ weight: face.weight, style: "normal" });
    }
  });

  it("are preloaded under their built names as fonts fetched the way the style sheet fetches them", () => {
    const built = Object.fromEntries(
      [...FIRST_SCREEN_FACES.map(latinFaceFile), "inter-latin-700-normal.woff2"].map((n) => [n, `assets/${n.replace(".woff2", "-Hx1.woff2")}`]),
    );
    const tags = preloads(built);
    expect(tags.map((t) => t.attrs.href)).toEqual(FIRST_SCREEN_FACES.map((f) => `/${built[latinFaceFile(f)]}`));
    for (const tag of tags) expect(tag.attrs).toMatchObject({ rel: "preload", as: "font", type: "font/woff2", crossorigin: true });
  });

  it("fail the build when one of them was not emitted", () => {
    expect(() => preloads({ "inter-latin-400-normal.woff2": "assets/inter-latin-400-normal-Hx1.woff2" })).toThrow(/inter-latin-500-normal\.woff2/);
  });
});
