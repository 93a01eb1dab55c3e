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
  it("converts a vault note by note: titles and links by file name, labels, front matter, pictures", async () => {
    const result = await parseImport("obsidian", obsidianVault(), { extractTags: true, readImage: fakeReadImage });
    expect(result).toMatchObject({ totalFiles: 8, errors: [] });
    // unused.png, app.json and the trash are passed over; diagram.png went into a note.
    expect(result.skippedFiles).toBe(3);
    expect(summary(result.notes)).toEqual([
      {
        title: "Plan",
        content:
          "The plan for the year.\n\n## Details\nSteps. #inline\n\n```c\n#define MAX 10\n```\n\n    #indented code\n\nRun `#spacedcode` **now**. \n",
        tags: ["project", "area/work", "inline"],
        path: "Vault/Plan.md",
      },
      {
        title: "2024-05-01",
        content:
          "Met about the plan ([[Plan]]), [[Plan]] > Details and Ideas ([[Ideas: open]]).\n" +
          "![diagram](data:image/png;base64,UE5H)\n![200](missing.png)\n[[Ideas: open]]\n> **Tip:** See [[Nowhere]] and Today\n",
        tags: [],
        path: "Vault/Daily/2024-05-01.md",
      },
      { title: "Ideas: open", content: "Brainstorm\n- block ([[Plan]])\n", tags: ["plan", "work"], path: "Vault/Notes/Ideas.md" },
      { title: "Broken", content: "---\ntags: [unclosed\n---\nBody", tags: [], path: "Vault/Notes/Broken.md" },
    ]);
    expect(result.imageProblems).toEqual([{ file: "Vault/Daily/2024-05-01.md", image: "missing.png", reason: "not among the picked files" }]);
  });

  // [what, the linking note, its link, the link as imported, the file whose note it leads to]
  it.each([
    ["a path from the vault's top", "V/Notes/from.md", "[[Notes/Ideas]]", "[[Ideas]]", "V/Notes/Ideas.md"],
    ["a path from the top with a slash", "V/Z/from.md", "[[/Notes/Ideas.md]]", "[[Ideas]]", "V/Notes/Ideas.md"],
    ["a path from the note's folder", "V/Other/from.md", "[[deep/Ideas]]", "[[Ideas]]", "V/Other/deep/Ideas.md"],
    ["a relative path", "V/Other/deep/from.md", "[[../../Notes/Ideas]]", "[[Ideas]]", "V/Notes/Ideas.md"],
    ["the end of a path, tie broken by path order", "V/Notes/from.md", "[[deep/Ideas.md]]", "[[Ideas]]", "V/Other/deep/Ideas.md"],
    ["a longer end of a path", "V/Notes/from.md", "[[Z/deep/Ideas]]", "[[Ideas]]", "V/Z/deep/Ideas.md"],
    ["a name: the linking note's folder first", "V/Z/deep/from.md", "[[Ideas]]", "[[Ideas]]", "V/Z/deep/Ideas.md"],
    ["a name: else the shortest path", "V/Other/from.md", "[[Ideas]]", "[[Ideas]]", "V/Notes/Ideas.md"],
    ["a name in another letter case, as written", "V/Other/from.md", "[[IDEAS]]", "[[IDEAS]]", "V/Notes/Ideas.md"],
    ["a name written with another form of é", "V/from.md", "[[cafe\u0301]]", "[[cafe\u0301]]", "V/Notes/café.md"],
    ["an alias", "V/from.md", "[[Spark|the spark]] and [[spark]]", "the spark ([[Ideas]]) and spark ([[Ideas]])", "V/Notes/Ideas.md"],
    ["a name no file has", "V/Notes/from.md", "[[Elsewhere#x]]", "[[Elsewhere#x]]", null],
    ["a path no file has", "V/Notes/from.md", "[[Gone/Ideas]]", "[[Gone/Ideas]]", null],
  ])("resolves %s", async (_what, from, link, expected, target) => {
    // Listed as a platform might list them: deeper and later paths first.
    const files = [
      pickedFile("V/Z/deep/Ideas.md", "Later deep"),
      pickedFile("V/Other/deep/Ideas.md", "Deep one"),
      pickedFile("V/Notes/Ideas.md", "---\naliases: [Spark]\n---\nBrainstorm"),
      pickedFile("V/Notes/café.md", "Coffee"),
      pickedFile(from, `x\n${link}`),
    ];
    const result = await parseImport("obsidian", files, { extractTags: true });
    const note = result.notes[4];
    expect(note.note.content).toBe(`x\n${expected}`);
    expect((note.links ?? []).map((l) => result.notes[l.note].relativePath)).toEqual(target ? [target] : []);
  });

  it.each([
    ["a picture beside the note", "![[pic.png]]", "![pic](data:image/png;base64,QQ==)"],
    ["a Markdown picture by relative path", "![a](../Notes/pic%20two.png)", "![a](data:image/png;base64,Qg==)"],
    ["a picture from the vault's top", "![a](/assets/top.png)", "![a](data:image/png;base64,VA==)"],
    ["a sized embed", "![[pic.png|300x200]]", "![pic](data:image/png;base64,QQ== =300x200)"],
    ["a picture in code", "`![a](pic.png)`\n\n    ![[pic.png]]", "`![a](pic.png)`\n\n    ![[pic.png]]"],
  ])("brings in %s", async (_what, link, expected) => {
    const files = [
      pickedFile("V/Notes/pic.png", "A"),
      pickedFile("V/Notes/pic two.png", "B"),
      pickedFile("V/assets/top.png", "T"),
      pickedFile("V/Notes/from.md", `x\n${link}`),
    ];
    const result = await parseImport("obsidian", files, { extractTags: true, readImage: fakeReadImage });
    expect(result.notes[0].note.content).toBe(`x\n${expected}`);
    expect(result.imageProblems).toEqual([]);
  });

  it("names a picture from the vault's top that is not in the picked folder", async () => {
    const files = [pickedFile("V/Notes/from.md", "![logo](/assets/images/logo.png)\n![[/assets/gone.png]]")];
    const result = await parseImport("obsidian", files, { extractTags: true, readImage: fakeReadImage });
    expect(result.notes[0].note.content).toBe("![logo](/assets/images/logo.png)\n[/assets/gone.png](/assets/gone.png)");
    expect(result.imageProblems).toEqual([
      { file: "V/Notes/from.md", image: "/assets/gone.png", reason: "not among the picked files" },
      { file: "V/Notes/from.md", image: "/assets/images/logo.png", reason: "not among the picked files" },
    ]);
  });

  it("reads the files a few at a time, keeps their order and reports progress", async () => {
    let reading = 0;
    let most = 0;
    const files = Array.from({ length: 60 }, (_, i) => ({
      ...pickedFile(`V/N${i}.md`, `# N${i}`),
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
