import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { strFromU8, unzipSync } from "fflate";
import { CJK_TITLE } from "../../../e2e/fixtures/vault-corpus.mjs";
import { buildMemoryNote } from "./export-test-kit";
import { frontMatterTitle, readFrontMatterTags, splitFrontMatter } from "../import/formats/front-matter";
import {
  archiveFileName,
  buildBackupArchive,
  buildExportArchive,
  buildHtmlPage,
  buildMarkdownFile,
  buildPlainTextFile,
  NAME_BYTES,
  safeFileName,
  uniqueNames,
} from "./export-files";

describe("safeFileName", () => {
  it.each([
    ["Plans: Q3/Q4?", ".md", "Plans- Q3-Q4-.md"],
    ["", ".md", "untitled.md"],
    ['a\\b%c*d|e"f<g>h', ".txt", "a-b-c-d-e-f-g-h.txt"],
    ["x".repeat(150), ".html", "x".repeat(100) + ".html"],
  ])("%j gives %j", (title, ext, name) => {
    expect(safeFileName(title, ext)).toBe(name);
  });
});

/** Writes a file of each name into a fresh folder, as unpacking an archive or a download would. */
function writeAll(names: readonly string[]) {
  const folder = mkdtempSync(path.join(tmpdir(), "qm-names-"));
  try {
    for (const name of names) writeFileSync(path.join(folder, name), "x");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const bytes = (name: string) => new TextEncoder().encode(name).length;

describe("file names every file system takes", () => {
  // [what, title, extension, the characters the name must keep]
  it.each([
    ["a long CJK title", CJK_TITLE, ".md", CJK_TITLE.slice(0, 84)],
    ["emoji, four bytes and two code units each", "🌳".repeat(80), ".html", "🌳".repeat(62)],
    ["family emoji kept whole", "👨‍👩‍👧".repeat(20), ".txt", "👨‍👩‍👧".repeat(13)],
    ["accents written as combining marks", "e\u0301".repeat(90), ".md", "e\u0301".repeat(84)],
    ["Latin text cut at 100 characters", "Meeting notes ".repeat(10), ".md", "Meeting notes ".repeat(10).slice(0, 100)],
  ])("%s", (_what, title, ext, kept) => {
    const name = safeFileName(title, ext);
    expect(name).toBe(kept + ext);
    expect(bytes(name)).toBeLessThanOrEqual(NAME_BYTES);
    writeAll([name]);
  });

  it("keeps numbered names of one long title within the limit", () => {
    const names = uniqueNames(Array.from({ length: 12 }, () => safeFileName(CJK_TITLE, ".md")));
    expect(new Set(names).size).toBe(12);
    expect(names[1]).toMatch(/^这.* \(2\)\.md$/u);
    expect(names[11]).toMatch(/ \(12\)\.md$/);
    for (const name of names) expect(bytes(name)).toBeLessThanOrEqual(NAME_BYTES);
    writeAll(names);
  });

  it("gives archives whose every entry can be unpacked", () => {
    const notes = [buildMemoryNote(CJK_TITLE, "one"), buildMemoryNote(CJK_TITLE, "two"), buildMemoryNote("🌳".repeat(99), "three")];
    const archives: [ReturnType<typeof buildExportArchive>, number][] = [
      [buildExportArchive(notes, "markdown", false), 3],
      [buildBackupArchive(notes, false, "b.json", "{}"), 4],
    ];
    for (const [archive, files] of archives) {
      const entries = Object.keys(unzipSync(archive.data as Uint8Array)).map((entry) => entry.replace(/^notes\//, ""));
      expect(entries).toHaveLength(files);
      writeAll(entries);
    }
  });
});

describe("buildMarkdownFile", () => {
  it("writes the title and the moment of writing above the content", () => {
    const at = new Date("2026-12-14T16:45:07.123Z");
    expect(buildMarkdownFile({ title: "Trip", content: "Hello" }, true, at)).toBe(
      "---\ntitle: Trip\ndate: 2026-12-14T16:45:07.123Z\n---\n\nHello",
    );
    expect(buildMarkdownFile({ title: "Trip", content: "Hello" }, false, at)).toBe("Hello");
  });

  it.each([
    ["tags as one inline list", "Trip", ["travel", "work/plans"], "title: Trip\ndate: 2026-12-14T16:45:07.123Z\ntags: [travel, work/plans]"],
    ["a title YAML would misread, quoted", "A: b #1", [], 'title: "A: b #1"\ndate: 2026-12-14T16:45:07.123Z'],
    ["tag names YAML would misread, quoted", "T", ["true", "null"], 'title: T\ndate: 2026-12-14T16:45:07.123Z\ntags: ["true", "null"]'],
  ])("writes %s, and the import reads back what was written", (_what, title, tags, block) => {
    const at = new Date("2026-12-14T16:45:07.123Z");
    const file = buildMarkdownFile({ title, content: "\nBody" }, true, at, tags);
    expect(file).toBe(`---\n${block}\n---\n\n\nBody`);
    const { metadata, content } = splitFrontMatter(file);
    expect([frontMatterTitle(metadata), readFrontMatterTags(metadata), content]).toEqual([title, tags, "\nBody"]);
  });
});

describe("buildExportArchive", () => {
  it.each([
    ["markdown", ".md"],
    ["html", ".html"],
    ["plaintext", ".txt"],
  ] as const)("holds every %s file, repeated names numbered", (format, ext) => {
    const notes = [buildMemoryNote("Plan", "one"), buildMemoryNote("Plan", "two"), buildMemoryNote("", "three")];
    const at = new Date("2026-12-14T23:59:00.000Z");
    const archive = buildExportArchive(notes, format, false, () => [], at);
    expect(archive.name).toBe("quillmoor-export-2026-12-14.zip");
    const entries = unzipSync(archive.data as Uint8Array);
    expect(Object.keys(entries).sort()).toEqual([`Plan (2)${ext}`, `Plan${ext}`, `untitled${ext}`].sort());
    expect(strFromU8(entries[`Plan (2)${ext}`])).toContain("two");
  });
});

describe("buildHtmlPage", () => {
  it("lays out the page line by line with the title escaped and no final line end", () => {
    const page = buildHtmlPage({ title: "A < B", content: "Some **bold** text" });
    const lines = page.split("\n");
    expect(lines.slice(0, 6)).toEqual([
      "<!DOCTYPE html>",
      '<html lang="en">',
      "<head>",
      '  <meta charset="UTF-8">',
      '  <meta name="viewport" content="width=device-width, initial-scale=1.0">',
      "  <title>A &lt; B</title>",
    ]);
    expect(page).toContain("  <h1>A &lt; B</h1>\n  <p>Some <strong>bold</strong> text</p>");
    expect(page.endsWith("</body>\n</html>")).toBe(true);
  });

  it("keeps no script or event handler of the note", () => {
    const page = buildHtmlPage({
      title: "x",
      content: 'Hi <script>alert(1)</script> <img src="x.png" onerror="alert(2)"> <a href="javascript:alert(3)">l</a>',
    });
    expect(page).not.toMatch(/<script>alert|onerror|javascript:/i);
    expect(page).toContain('<img src="x.png">');
  });
});

describe("buildPlainTextFile", () => {
  it.each([
    ["## Notes", "Notes"],
    ["x#y is fine", "x#y is fine"],
    ["- item\n* star\n+ plus", "• item\n• star\n• plus"],
    ["> quoted", "quoted"],
    ["**bold** and *it* and `code`", "bold and it and code"],
    ["see [the site](https://x.org) ![alt](a.png)", "see the site !alt"],
  ])("%j becomes %j", (content, body) => {
    expect(buildPlainTextFile({ title: "T", content })).toBe(`T\n=\n\n${body}`);
  });

  it("underlines each UTF-16 unit of the title", () => {
    expect(buildPlainTextFile({ title: "Café", content: "" })).toBe("Café\n====\n\n");
  });
});

describe("the full backup archive", () => {
  it("holds each note as a uniquely named Markdown file and the JSON backup", () => {
    const at = new Date("2026-03-01T23:30:00.000Z");
    const notes = [buildMemoryNote("Plan", "one"), buildMemoryNote("Plan", "two"), buildMemoryNote("", "three")];
    const file = buildBackupArchive(notes, false, "quillmoor-backup-2026-03-01.json", '{"formatVersion":1}', at);
    expect(file.name).toBe("quillmoor-notes-2026-03-01.zip");
    const entries = unzipSync(file.data as Uint8Array);
    const text = Object.fromEntries(Object.entries(entries).map(([name, data]) => [name, strFromU8(data)]));
    expect(text).toEqual({
      "notes/Plan.md": "one",
      "notes/Plan (2).md": "two",
      "notes/untitled.md": "three",
      "quillmoor-backup-2026-03-01.json": '{"formatVersion":1}',
    });
  });

  it("names archives by the UTC date and repeated names apart", () => {
    expect(archiveFileName(new Date("2026-01-01T00:30:00+04:00"))).toBe("quillmoor-notes-2025-12-31.zip");
    expect(uniqueNames(["a.md", "A.md", "a.md", "b"])).toEqual(["a.md", "A (2).md", "a (3).md", "b"]);
  });
});
