import { describe, expect, it } from "vitest";
import { IMPORT_SOURCES, fileExtension, parseImport } from "./parsers";
import { appleNotesFiles, bearFiles, markdownFiles, obsidianVault, pickedFile, unreadableFile } from "./__fixtures__/import-files";
import { seededRandom } from "../../../test-kit/seeded-random";

const summary = (notes: Awaited<ReturnType<typeof parseImport>>["notes"]) =>
  notes.map((n) => ({ title: n.note.title, content: n.note.content, tags: n.extractedTags, path: n.relativePath }));

describe("Markdown files", () => {
  it("reads front matter in either line ending, inline tags, and skips what is no text file", async () => {
    const result = await parseImport("markdown", markdownFiles(), { extractTags: true });
    expect(result).toMatchObject({ source: "markdown", totalFiles: 5, skippedFiles: 2, errors: [] });
    expect(summary(result.notes)).toEqual([
      { title: "Trip notes", content: "Hello #World and #work/plans", tags: ["world", "work/plans"], path: "trip.md" },
      { title: "Trip notes", content: "Hello #World and #work/plans", tags: ["world", "work/plans"], path: "trip-windows.md" },
      { title: "Shopping", content: "# Shopping\n- milk #errands", tags: ["errands"], path: "plain.txt" },
    ]);
  });

  it("finds no tags when extracting is off", async () => {
    const result = await parseImport("markdown", markdownFiles(), { extractTags: false });
    expect(result.notes.every((n) => n.extractedTags.length === 0)).toBe(true);
  });

  it("gives one error for an unreadable file and parses the rest", async () => {
    const files = [pickedFile("a.md", "A"), unreadableFile("gone.md"), pickedFile("b.md", "B")];
    const result = await parseImport("markdown", files, { extractTags: true });
    expect(result.notes.map((n) => n.note.title)).toEqual(["A", "B"]);
    expect(result.errors).toEqual([{ file: "gone.md", error: "The file could not be read" }]);
  });

  it("parses an unknown source as Markdown files", async () => {
    const result = await parseImport("constructor", [pickedFile("x.md", "# X")], { extractTags: true });
    expect(result.source).toBe("markdown");
    expect(result.notes[0].note.title).toBe("X");
  });
});

describe("Bear", () => {
  it("turns CR LF into LF, skips heading lines for tags and adds parents", async () => {
    const result = await parseImport("bear", [...bearFiles(), pickedFile("x.html", "")], { extractTags: false });
    expect(result.skippedFiles).toBe(1);
    expect(summary(result.notes)).toEqual([
      {
        title: "Bread #food",
        content: "# Bread #food\nFlour and #kitchen/baking.\n## Steps #ignored\nKnead #v1.2",
        tags: ["kitchen/baking.", "kitchen", "v1.2"],
        path: "Recipes.md",
      },
      { title: "Empty", content: "", tags: [], path: "Empty.txt" },
    ]);
  });
});

describe("Obsidian", () => {
  it("skips its own folders and other files, keeps paths and rewrites the syntax", async () => {
    const result = await parseImport("obsidian", obsidianVault(), { extractTags: false });
    expect(result).toMatchObject({ totalFiles: 6, skippedFiles: 3, errors: [] });
    expect(summary(result.notes)).toEqual([
      {
        title: "A",
        content: "# A\nSee [[Projects/b]] and [map.png](map.png). #gamma",
        tags: ["alpha", "beta", "gamma"],
        path: "Vault/a.md",
      },
      { title: "> [!tip] Keep going", content: "> **Tip:** Keep going\n**key** point\n", tags: [], path: "Vault/Projects/b.md" },
      { title: "Plain text about [[A]]", content: "Plain text about [[A]]", tags: [], path: "Vault/Projects/2024/c.md" },
    ]);
  });

  it("takes front-matter tags before inline ones, each once", async () => {
    const file = pickedFile("V/trip.md", "---\ntitle: Trip notes\ntags: [travel, Work]\n---\nHello #World and #work/plans #travel");
    const [note] = (await parseImport("obsidian", [file], { extractTags: true })).notes;
    expect(note.extractedTags).toEqual(["travel", "work", "world", "work/plans"]);
  });
});

describe("Apple Notes", () => {
  it("converts HTML, takes Markdown whole, and titles each by its text", async () => {
    const result = await parseImport("apple-notes", appleNotesFiles(), { extractTags: true });
    expect(summary(result.notes)).toEqual([
      { title: "**Groceries**", content: "**Groceries**\n\n- Milk\n- [ ] Eggs\n\n&lt;tag&gt;", tags: [], path: "Groceries.html" },
      { title: "not: front matter", content: "---\nnot: front matter\n---\n**Groceries** #kept", tags: [], path: "Groceries.md" },
    ]);
  });
});

describe("every parser", () => {
  it.each(IMPORT_SOURCES.map((s) => s.id))("%s skips plan.docx and README", async (id) => {
    const result = await parseImport(id, [pickedFile("plan.docx", "x"), pickedFile("README", "x")], { extractTags: true });
    expect(result).toMatchObject({ totalFiles: 2, skippedFiles: 2, notes: [], errors: [] });
  });

  it("reads extensions from the last dot", () => {
    expect([fileExtension("a.b.MD"), fileExtension("README"), fileExtension(".md")]).toEqual(["md", "readme", "md"]);
  });

  it("never throws on random text", async () => {
    const alphabet = ["---\n", "---\r\n", "title: ", "tags: [", "]", "#", "# ", "a", "é", "\n", "\r\n", "[[", "|", "]]", "![[", "==", "%%", "> [!x]", "<b>", "</li>", "<li class=\"todo\">", "&amp;", " "];
    const random = seededRandom(7);
    for (let round = 0; round < 100; round++) {
      const files = IMPORT_SOURCES.map((s, i) => {
        let text = "";
        for (let k = 0; k < 80; k++) text += alphabet[Math.floor(random() * alphabet.length)];
        return pickedFile(`V/f${i}.${s.id === "apple-notes" ? "html" : "md"}`, text);
      });
      for (const source of IMPORT_SOURCES) {
        const result = await parseImport(source.id, files, { extractTags: true });
        expect(result.errors).toEqual([]);
        expect(result.notes.length + result.skippedFiles).toBe(files.length);
      }
    }
  });
});
