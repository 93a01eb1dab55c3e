// Build step: the @font-face rules of the three families the style sheet
// names, taken from the installed font packages, woff2 only and only the
// weights, styles and scripts the page uses. The files are bundled with the
// page, so it shows its faces offline and asks no other origin for them.
import { readFileSync } from "node:fs";
import path from "node:path";
import type { Plugin } from "vite";

/** One family: its package and the upright and italic weights the style sheet uses. */
interface FamilyFiles {
  pkg: string;
  upright: number[];
  italic: number[];
}

/** Weights the style sheet and the editor's styles ask for (650 falls to 700). */
export const FONT_FAMILIES: readonly FamilyFiles[] = [
  { pkg: "@fontsource/inter", upright: [400, 500, 600, 700], italic: [400] },
  { pkg: "@fontsource/source-serif-4", upright: [400, 600, 700], italic: [400, 700] },
  { pkg: "@fontsource/jetbrains-mono", upright: [400, 500], italic: [] },
];

/**
 * The faces the first screen draws (the frame with the welcome over it): the desktop window
 * preloads their Latin files, so its first layout finds them loaded. Otherwise the text is laid
 * out while they load, in the local families of each stack, which WebKitGTK looks up in
 * fontconfig one by one, for every size and weight, at a cost of a hundred milliseconds or more.
 */
export const FIRST_SCREEN_FACES: readonly { pkg: string; weight: number }[] = [
  { pkg: "@fontsource/inter", weight: 400 },
  { pkg: "@fontsource/inter", weight: 500 },
  { pkg: "@fontsource/inter", weight: 600 },
  { pkg: "@fontsource/source-serif-4", weight: 400 },
];

/** Scripts shipped; text in others falls back, character by character, to the local faces of each stack. */
export const FONT_SUBSETS: readonly string[] = ["latin", "latin-ext"];

/** The module id the page imports. */
export const FONT_FACES_ID = "virtual:font-faces.css";
const RESOLVED_ID = "\0" + FONT_FACES_ID;

/** The @font-face rules for `families`, read from the packages under `modulesDir`. */
export function fontFaceRules(modulesDir: string, families: readonly FamilyFiles[] = FONT_FAMILIES, subsets: readonly string[] = FONT_SUBSETS): string {
  const rules: string[] = [];
  for (const family of families) {
    const sheets = [...family.upright.map((w) => `${w}.css`), ...family.italic.map((w) => `${w}-italic.css`)];
    for (const sheet of sheets) {
      const css = readFileSync(path.join(modulesDir, family.pkg, sheet), "utf8");
      for (const block of css.matchAll(/\/\* ([\w-]+) \*\/\s*@font-face\s*\{([^}]*)\}/g)) {
        const [, name, body] = block;
        if (!subsets.some((s) => name.includes(`-${s}-`))) continue;
        const woff2 = /url\(\.\/files\/([\w.-]+\.woff2)\)/.exec(body);
        if (!woff2) throw new Error(`No woff2 file in ${family.pkg}/${sheet} for ${name}`);
        const kept = body.replace(/src:[^;]*;/, `src: url("${family.pkg}/files/${woff2[1]}") format("woff2");`);
        rules.push(`@font-face {${kept}}`);
      }
    }
  }
  return rules.join("\n");
}

/** The package's file name of a face's upright Latin subset (as the built page's assets are named from). */
export function latinFaceFile(face: { pkg: string; weight: number }): string {
  return `${path.basename(face.pkg)}-latin-${face.weight}-normal.woff2`;
}

/** The file of the page build that lists the first screen's fonts (`{"fonts": ["/assets/…"]}`). */
export const FIRST_SCREEN_FILE = "first-screen.json";

/**
 * Lists the built files of the first screen's faces in `first-screen.json`, for the desktop host,
 * which answers the host page with preloads of them; fails the build when one is not emitted.
 * The host page itself names no preload: in Chromium a preloaded face is decoded before the
 * first paint, which then comes later.
 */
export function listFirstScreenFaces(faces: readonly { pkg: string; weight: number }[] = FIRST_SCREEN_FACES): Plugin {
  return {
    name: "quillmoor-list-first-screen-faces",
    apply: "build",
    generateBundle: {
      order: "post",
      handler(_options, bundle) {
        const assets = Object.values(bundle).filter((a) => a.type === "asset");
        const fonts = faces.map((face) => {
          const file = latinFaceFile(face);
          const asset = assets.find((a) => a.names.includes(file));
          if (!asset) throw new Error(`The first screen's face ${file} is not among the built files`);
          return `/${asset.fileName}`;
        });
        this.emitFile({ type: "asset", fileName: FIRST_SCREEN_FILE, source: JSON.stringify({ fonts }) + "\n" });
      },
    },
  };
}

/** Serves `virtual:font-faces.css`. */
export function fontFaces(modulesDir: string): Plugin {
  return {
    name: "quillmoor-font-faces",
    resolveId: (id) => (id === FONT_FACES_ID ? RESOLVED_ID : undefined),
    load: (id) => (id === RESOLVED_ID ? fontFaceRules(modulesDir) : undefined),
  };
}
