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

/** Serves `virtual:font-faces.css`. */
export function fontFaces(modulesDir: string): Plugin {
  return {
    name: "quillmoor-font-faces",
    resolveId: (id) => (id === FONT_FACES_ID ? RESOLVED_ID : undefined),
    load: (id) => (id === RESOLVED_ID ? fontFaceRules(modulesDir) : undefined),
  };
}
