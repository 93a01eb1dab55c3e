import path from "node:path";
import { describe, expect, it } from "vitest";
import { FIRST_SCREEN_FACES, FIRST_SCREEN_FILE, FONT_FAMILIES, fontFaceRules, latinFaceFile, listFirstScreenFaces } from "../../tools/font-faces";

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
  /** What the plugin emits for a build that emitted `files` (package name to built name). */
  function listed(files: Record<string, string>) {
    const bundle = Object.fromEntries(
      Object.entries(files).map(([name, fileName]) => [fileName, { type: "asset", names: [name], fileName }]),
    );
    const emitted: { fileName: string; source: string }[] = [];
    const hook = listFirstScreenFaces().generateBundle as { handler: (this: unknown, options: unknown, bundle: unknown) => void };
    hook.handler.call({ emitFile: (file: { fileName: string; source: string }) => emitted.push(file) }, {}, bundle);
    return emitted;
  }

  it("are shipped faces whose Latin file the rules load", () => {
    for (const face of FIRST_SCREEN_FACES) {
      const file = latinFaceFile(face);
      const rule = faces.find((f) => f.src.includes(`/files/${file}"`));
      expect(rule, file).toMatchObject({ weight: face.weight, style: "normal" });
    }
  });

  it("are listed under their built names for the desktop host, and only they", () => {
    const built = Object.fromEntries(
      [...FIRST_SCREEN_FACES.map(latinFaceFile), "inter-latin-700-normal.woff2"].map((n) => [n, `assets/${n.replace(".woff2", "-Hx1.woff2")}`]),
    );
    const files = listed(built);
    expect(files.map((f) => f.fileName)).toEqual([FIRST_SCREEN_FILE]);
    expect(JSON.parse(files[0].source)).toEqual({ fonts: FIRST_SCREEN_FACES.map((f) => `/${built[latinFaceFile(f)]}`) });
  });

  it("fail the build when one of them was not emitted", () => {
    expect(() => listed({ "inter-latin-400-normal.woff2": "assets/inter-latin-400-normal-Hx1.woff2" })).toThrow(/inter-latin-500-normal\.woff2/);
  });
});
