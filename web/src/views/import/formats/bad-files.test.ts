// Damaged and hostile files through every parser: each gives one note or one
// error with a plain message, never a thrown error, a stack overflow or a hang.
import { describe, expect, it } from "vitest";
import { seededRandom } from "../../../test-kit/seeded-random";
import { pickedFile } from "./__fixtures__/import-files";
import { IMPORT_SOURCES, NOT_TEXT_MESSAGE, parseImport } from "./parsers";

const MB = 1024 * 1024;
/** Only a guard against a hang (the parsers are linear); big inputs are slow on a loaded machine. */
const HANG_GUARD_MS = 300_000;

function binaryText(length: number): string {
  const random = seededRandom(20);
  const bytes = new Uint8Array(length).map(() => Math.floor(random() * 256));
  return new TextDecoder().decode(bytes);
}

/** Every construct the parsers look for, repeated up to about `size` characters. */
const everything = (size: number) => "#tag [[Note|label]] ![[img.png]] ==mark== %%c%% > [!tip] x\r\n<li><b>a &amp; b</b></li>\n".repeat(size / 80);

// [what, file text, note text the parser must keep (or the error expected)]
const CASES: [string, () => string, { keeps?: string; error?: string }][] = [
  ["front matter cut off inside its tag list", () => "---\ntitle: Trip\ntags: [travel, wo", { keeps: "travel" }],
  ["a wiki link cut off", () => "# Plan\nSee [[Projects/b|pro", { keeps: "Projects" }],
  ["HTML cut off inside a tag", () => "<html><body><ul><li>one</li><li cla", { keeps: "one" }],
  ["a character cut off half-way", () => new TextDecoder().decode(new TextEncoder().encode("Crème brûlée").slice(0, -1)), { keeps: "Crème" }],
  ["binary bytes", () => binaryText(64 * 1024), { error: NOT_TEXT_MESSAGE }],
  ["text in UTF-16 (a NUL after each letter)", () => "\ufeffh\u0000i\u0000", { error: NOT_TEXT_MESSAGE }],
  ["50 MB of every construct", () => everything(50 * MB), { keeps: "a" }],
  ["blockquotes nested 200,000 deep", () => "> ".repeat(200_000) + "deep", { keeps: "deep" }],
  ["HTML elements nested 200,000 deep", () => "<div><ul><li>".repeat(200_000) + "deep", { keeps: "deep" }],
  ["brackets nested 200,000 deep", () => "[[".repeat(200_000) + "deep" + "]]".repeat(200_000), { keeps: "deep" }],
  ["front-matter lists nested 200,000 deep", () => "---\ntags: " + "[".repeat(200_000) + "\n---\ndeep", { keeps: "deep" }],
];

// Apple Notes HTML goes through the page's HTML parser, which the test DOM runs far slower than a
// browser: the browser test imports a large HTML file through the Import page instead.
const BROWSER_ONLY_HTML = new Set(["50 MB of every construct"]);

describe.each(IMPORT_SOURCES.map((s) => s.id))("the %s parser", (source) => {
  it.each(CASES.filter(([what]) => source !== "apple-notes" || !BROWSER_ONLY_HTML.has(what)))("reads %s as one note or one plain error", { timeout: HANG_GUARD_MS }, async (_what, make, expected) => {
    const name = source === "apple-notes" ? "note.html" : "note.md";
    const result = await parseImport(source, [pickedFile(`Vault/${name}`, make())], { extractTags: true });
    if (expected.error) {
      expect(result.notes).toEqual([]);
      expect(result.errors).toEqual([{ file: name, error: expected.error }]);
    } else {
      expect(result.errors).toEqual([]);
      expect(result.notes).toHaveLength(1);
      expect(result.notes[0].note.content).toContain(expected.keeps);
    }
  });
});
