import { describe, expect, it } from "vitest";
import { IMPORT_SOURCES, fileExtension, parseImport } from "./parsers";
import { appleNotesFiles, bearFiles, fakeReadImage, markdownFiles, obsidianVault, pickedFile, unreadableFile } from "./__fixtures__/import-files";
import { seededRandom } from "../../../test-kit/seeded-random";

const summary = (notes: Awaited<ReturnType<typeof parseImport>>["notes"]) =>
  notes.map((n) => ({ title: n.note.title, content: n.note.content, tags: n.extractedTags, path: n.relativePath }));

describe("Markdown files", () => {
  it("reads front matter in either line ending, inline tags, and skips what is no text file", async () => {
    const result = await parseImport("markdown", markdownFiles(), { extractTags: true });
    expect(result).toMatchObject({ source: "markdown", totalFiles: 5, skippedFiles: 2, errors: [] });
    expect(summary(result.notes)).toEqual([
      { title: "Trip notes", content: "Hello #World and #work/plans", tags: ["travel", "work", "world", "work/plans"], path: "trip.md" },
      { title: "Trip notes", content: "Hello #World and #work/plans", tags: ["travel", "work", "world", "work/plans"], path: "trip-windows.md" },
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
  it("turns CR LF into LF, skips headings and code for tags, adds parents and stores picked pictures", async () => {
    const result = await parseImport("bear", [...bearFiles(), pickedFile("x.html", "")], { extractTags: false, readImage: fakeReadImage });
    expect(summary(result.notes)).toEqual([
      {
        title: "Bread #food",
        content:
          "# Bread #food\nFlour and #kitchen/baking.\n## Steps #ignored\nKnead #v1.2\n![](data:image/png;base64,SlBH)\n![](Recipes/huge.png)\n`#notatag`",
        tags: ["kitchen/baking.", "kitchen", "v1.2"],
        path: "Recipes.md",
      },
      { title: "Empty", content: "", tags: [], path: "Empty.txt" },
    ]);
    // The stored picture is part of a note now; the one over the cap stays a file passed over.
    expect(result.skippedFiles).toBe(2);
    expect(result.imageProblems).toEqual([{ file: "Recipes.md", image: "Recipes/huge.png", reason: "larger than 5 MB (6.0 MB)" }]);
  });
});

describe("Obsidian", () => {
  it("converts a vault note by note: links by file name, aliases, front matter, pictures", async () => {
    const result = await parseImport("obsidian", obsidianVault(), { extractTags: true, readImage: fakeReadImage });
    expect(result).toMatchObject({ totalFiles: 8, errors: [] });
    // unused.png, app.json and the trash are passed over; diagram.png went into a note.
    expect(result.skippedFiles).toBe(3);
    expect(summary(result.notes)).toEqual([
      {
        title: "The plan for the year.",
        content:
          "The plan for the year.\n\n## Details\nSteps. #inline\n\n```c\n#define MAX 10\n```\n\n    #indented code\n\nRun `#spacedcode` **now**. \n",
        tags: ["project", "area/work", "inline"],
        path: "Vault/Plan.md",
      },
      {
        title: "Met about [[Plan|the plan]], [[Plan#Details]] and [[ideas|Ideas]].",
        content:
          "Met about the plan ([[The plan for the year.]]), [[The plan for the year.]] and Ideas ([[Ideas: open]]).\n" +
          "![diagram](data:image/png;base64,UE5H)\n![200](missing.png)\n[[Ideas: open]]\n> **Tip:** See [[Nowhere]] and Today\n",
        tags: [],
        path: "Vault/Daily/2024-05-01.md",
      },
      { title: "Ideas: open", content: "Brainstorm\n- block ([[The plan for the year.]])\n", tags: ["plan", "work"], path: "Vault/Notes/Ideas.md" },
      { title: "tags: [unclosed", content: "---\ntags: [unclosed\n---\nBody", tags: [], path: "Vault/Notes/Broken.md" },
    ]);
    expect(result.imageProblems).toEqual([{ file: "2024-05-01.md", image: "missing.png", reason: "not among the picked files" }]);
  });

  it.each([
    ["a path from the vault's top", "[[Notes/Ideas]]", "[[Brainstorm]]"],
    ["the end of a path", "[[deep/Ideas.md]]", "[[Deep one]]"],
    ["a longer end of a path", "[[other/Deep/Ideas]]", "[[Deep one]]"],
    ["the end of a later file's path", "[[Z/deep/Ideas]]", "[[Later deep]]"],
    ["a name in another letter case", "[[IDEAS]]", "[[Brainstorm]]"],
    ["a name no file has", "[[Elsewhere#x]]", "[[Elsewhere]]"],
    ["a picture beside the note", "![[pic.png]]", "![pic](data:image/png;base64,QQ==)"],
    ["a Markdown picture by relative path", "![a](../Notes/pic%20two.png)", "![a](data:image/png;base64,Qg==)"],
    ["a sized embed", "![[pic.png|300x200]]", "![pic](data:image/png;base64,QQ== =300x200)"],
  ])("resolves %s", async (_what, link, expected) => {
    const files = [
      pickedFile("V/Notes/Ideas.md", "Brainstorm"),
      pickedFile("V/Other/deep/Ideas.md", "Deep one"),
      pickedFile("V/Notes/pic.png", "A"),
      pickedFile("V/Notes/pic two.png", "B"),
      pickedFile("V/Notes/from.md", `x\n${link}`),
      pickedFile("V/Z/deep/Ideas.md", "Later deep"),
    ];
    const result = await parseImport("obsidian", files, { extractTags: true, readImage: fakeReadImage });
    expect(result.notes[2].note.content).toBe(`x\n${expected}`);
  });

  it("reads the files a few at a time, keeps their order and reports progress", async () => {
    let reading = 0;
    let most = 0;
    const files = Array.from({ length: 60 }, (_, i) => ({
      ...pickedFile(`V/n${i}.md`, `# N${i}`),
      text: async () => {
        most = Math.max(most, ++reading);
        // Later files finish first: the order must still be the files'.
        await new Promise((resolve) => setTimeout(resolve, 60 - i));
        reading--;
        return `# N${i}`;
      },
    }));
    const progress: number[] = [];
    const result = await parseImport("obsidian", files, { extractTags: true, onProgress: (done, total) => progress.push(done, total) });
    expect(result.notes.map((n) => n.note.title)).toEqual(files.map((_, i) => `N${i}`));
    expect(most).toBeGreaterThan(1);
    expect(most).toBeLessThanOrEqual(16);
    expect(progress.slice(-2)).toEqual([60, 60]);
  });
});

describe("Apple Notes", () => {
  it("converts HTML through the page's parser, takes Markdown whole, and titles each by its words", async () => {
    const result = await parseImport("apple-notes", appleNotesFiles(), { extractTags: true });
    expect(summary(result.notes)).toEqual([
      {
        title: "Groceries",
        content:
          "**Groceries**\n\nPrices © 2024 — weekly list 🍎\n\n| Name | Qty |\n| --- | --- |\n| Apples | 3 |\n| a \\| b |  |\n\n- Milk\n- [ ] Eggs\n\n&lt;tag&gt;",
        tags: [],
        path: "Groceries.html",
      },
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
