import { describe, it, expect } from "vitest";
import { markdownExcerpt, stripMarkdown } from "./excerpt";

describe("stripMarkdown", () => {
  it.each([
    ["fenced code removed, across lines", "before\n```js\nconst x = 1;\n```\nafter ```a``` end", "before\n\nafter end"],
    ["inline code keeps text", "run `npm test` now", "run npm test now"],
    ["image becomes alt text", "see ![a cat](data:image/png;base64,xx =200x100) here", "see a cat here"],
    ["link becomes its text", "[Quill](https://x.org/a?b=c) moor", "Quill moor"],
    ["empty link text is left alone", "[](https://x.org)", "[](https://x.org)"],
    ["heading markers", "# One\n###### Six\n####### Seven", "One\nSix\n####### Seven"],
    ["table rows and separator", "| a | b |\n| :--- | ---: |\n| 1 | 2 |", "a · b\n\n1 · 2"],
    ["emphasis of one to three marks", "**bold** *it* ***both*** __u__ _v_", "bold it both u v"],
    ["strike and highlight", "~~gone~~ ==lit==", "gone lit"],
    ["quote marker with one space", "> a\n>  two spaces\n>tight", "a\n two spaces\ntight"],
    ["horizontal rules", "a\n***\nb\n___  \nc", "a\n\nb\n\nc"],
    ["task markers keep indentation", "- [ ] open\n\t* [x] done\n+[ ] tight", "open\n\tdone\ntight"],
    ["upper-case X is not a task marker", "- [X] shout", "[X] shout"],
    ["bullets and ordered markers keep indentation", "- a\n\t+ b\n* c\n1. d\n\t12. e", "a\n\tb\nc\nd\n\te"],
    ["star bullets on consecutive lines stay separate items", "* one\n* two\n* three", "one\ntwo\nthree"],
    ["blank-line runs shrink to one blank line", "a\n\n\n\n\nb", "a\n\nb"],
    ["space runs shrink", "a    b", "a b"],
    ["wiki links stay", "see [[Other Note]] too", "see [[Other Note]] too"],
    ["trimmed", "  \n text \n ", "text"],
  ])("%s", (_name, input, expected) => {
    expect(stripMarkdown(input)).toBe(expected);
  });
});

describe("markdownExcerpt", () => {
  const words = (n: number) => Array.from({ length: n }, (_, i) => `w${String(i).padStart(3, "0")}`).join(" ");

  it("joins the lines of a heading, a blank line and bold text", () => {
    expect(markdownExcerpt("# Title\n\nThe **bold** line")).toBe("Title The bold line");
  });

  it("joins table rows with a space and cells with a middle dot", () => {
    expect(markdownExcerpt("| a | b |\n|---|---|\n| 1 | 2 |")).toBe("a · b 1 · 2");
  });

  it("keeps text that fits, exactly at the limit included", () => {
    const s = "x".repeat(140);
    expect(markdownExcerpt(s)).toBe(s);
    expect(markdownExcerpt("short")).toBe("short");
  });

  it("cuts a long text of words at its last space at or before the limit", () => {
    const text = words(75); // 4-letter words: spaces at 4, 9, 14, ...
    const out = markdownExcerpt(text);
    expect(out.endsWith("…")).toBe(true);
    const body = out.slice(0, -1);
    expect(body).toBe(text.slice(0, text.lastIndexOf(" ", 140)));
    expect(body.length).toBeLessThanOrEqual(140);
    expect(body.endsWith(" ")).toBe(false);
  });

  it.each([
    // [description, text, maxLength, expected]
    ["a space exactly at the limit counts", "aaaaaaaaa bbbb", 9, "aaaaaaaaa…"],
    ["space beyond 60 % of the room: cut there", "aaaaaaa bbbbbbbbbb", 10, "aaaaaaa…"],
    ["space exactly at 60 %: hard cut at the limit", "aaaaaa bbbbbbbbbb", 10, "aaaaaa bbb…"],
    ["no space at all: hard cut", "x".repeat(300), 140, "x".repeat(140) + "…"],
  ])("%s", (_name, text, max, expected) => {
    expect(markdownExcerpt(text, max)).toBe(expected);
  });

  it("cuts a 300-character text with only an early space at the limit", () => {
    const text = "a".repeat(50) + " " + "b".repeat(249);
    expect(markdownExcerpt(text)).toBe(text.slice(0, 140) + "…");
  });
});

describe("markdownExcerpt of a long note", () => {
  // What the excerpt was before it read only the first lines: the whole text stripped.
  const fromWholeText = (text: string, max = 140) => {
    const s = stripMarkdown(text).replace(/[\r\n]+/g, " ").trim();
    if (s.length <= max) return s;
    const lastSpace = s.lastIndexOf(" ", max);
    return s.slice(0, lastSpace > 0.6 * max ? lastSpace : max) + "…";
  };
  const prose = "Some **words** of a [long](https://x.org) note, with `code` and ==marks==.\n";
  const code = "```js\n" + "const x = 1;\n".repeat(1000) + "```\n";

  it.each([
    ["prose only", prose.repeat(5000)],
    ["a code block longer than the first part, then prose", code + prose.repeat(100)],
    ["prose, then a code block cut by the first part", prose.repeat(40) + code + prose.repeat(100)],
    ["an unclosed fence", "intro\n```\n" + "x\n".repeat(5000)],
    ["mostly markup that strips to nothing", "---\n\n".repeat(3000) + prose.repeat(3)],
    ["one line of megabytes", "word ".repeat(400_000)],
  ])("%s: the same excerpt as from the whole text", (_name, text) => {
    expect(markdownExcerpt(text)).toBe(fromWholeText(text));
    expect(markdownExcerpt(text, 20)).toBe(fromWholeText(text, 20));
  });
});
