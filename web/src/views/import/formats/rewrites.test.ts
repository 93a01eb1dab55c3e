import { describe, expect, it } from "vitest";
import { convertObsidianSyntax } from "./obsidian";
import { NoteIndex, type NoteLookup } from "./vault-files";
import { pickedFile } from "./__fixtures__/import-files";
import { htmlToMarkdown } from "./html-to-markdown";
import { seededRandom } from "../../../test-kit/seeded-random";

/** Links resolved as in a vault of Plan.md and Ideas.md (alias Brainstorm), from a note beside them. */
function vaultLookup(): NoteLookup {
  const notes = new NoteIndex();
  notes.add(pickedFile("V/Plan.md", ""), "Plan", 0);
  notes.add(pickedFile("V/Ideas.md", ""), "Ideas", 1, ["Brainstorm"]);
  return { note: (target) => notes.find(target, "from.md"), image: () => null };
}

describe("convertObsidianSyntax", () => {
  it.each([
    ["a labelled link keeps its words beside the link", "See [[Plan|the plan]].", "See the plan ([[Plan]])."],
    ["a label naming the target is not repeated", "[[Plan|plan]]", "[[Plan]]"],
    ["a name in another case stays as written", "[[plan]] and [[Plan.md]]", "[[plan]] and [[Plan]]"],
    ["an alias keeps its words", "[[brainstorm]]", "brainstorm ([[Ideas]])"],
    ["a heading keeps its words, a block id goes", "[[Plan#Steps|steps]] [[Plan#^b1]] [[Plan#Steps]]", "steps ([[Plan]]) [[Plan]] [[Plan]] > Steps"],
    ["a link to a heading of the same note keeps its words", "[[#Steps]] [[#^b1|here]]", "Steps here"],
    ["a bar written for a table", "| [[Plan\\|the plan]] |", "| the plan ([[Plan]]) |"],
    ["a link to no file stays as written", "[[Nowhere|there]] [[Nowhere#x]] [[Notes/Plan]]", "[[Nowhere|there]] [[Nowhere#x]] [[Notes/Plan]]"],
    ["an embedded note becomes a link to it", "![[Plan]]", "[[Plan]]"],
    ["an embedded missing note becomes a plain link", "![[Gone]]", "[Gone](Gone)"],
    ["an embed becomes a plain link", "![[map.png]]", "[map.png](map.png)"],
    ["a labelled embed keeps its label as alt text", "![[image.png|100]]", "![100](image.png)"],
    ["a highlight becomes bold", "a ==key== b", "a **key** b"],
    ["a highlight may hold code and a link", "==a `b` [[Plan|c]]==", "**a `b` c ([[Plan]])**"],
    ["a comment disappears across lines", "a %% one\ntwo %%b", "a b"],
    ["a comment at the top of a note", "%% draft, do not share %%\nBody [[Plan]]", "\nBody [[Plan]]"],
    ["a comment around a whole fenced block", "%%\n```\nx\n```\n%%\nkept", "\nkept"],
    ["an unclosed comment stays", "a %% open", "a %% open"],
    ["a warning callout", "> [!warning] Careful", "> **Warning:** Careful"],
    ["a shouting callout keeps its case", "> [!WARNING]", "> **WARNING:** "],
    ["a lone note callout keeps its body below", "> [!note]\n> body", "> **Note:** \n> body"],
    ["CR LF becomes LF", "a\r\nb", "a\nb"],
    ["a link with a bracket in it stays text", "[[a]b|c]]", "[[a]b|c]]"],
    ["empty targets stay text", "[[|x]] ![[]] ====", "[[|x]] ![[]] ===="],
  ])("%s", (_name, input, output) => {
    expect(convertObsidianSyntax(input, vaultLookup())).toBe(output);
  });

  // Code comes through letter for letter, whatever it holds.
  it.each([
    ["inline code", 'where `file.ext == "md"` holds', 'where `file.ext == "md"` holds'],
    ["a diagram in a fence", "```mermaid\nA==>B\nB==>C\n```", "```mermaid\nA==>B\nB==>C\n```"],
    ["links, comments and callouts in a fence", "~~~\n> [!note] [[Plan|p]] %% x %%\n![[map.png]]\n~~~", "~~~\n> [!note] [[Plan|p]] %% x %%\n![[map.png]]\n~~~"],
    ["indented code", "text\n\n    ==x== [[Plan|p]] %%\n\nafter %%", "text\n\n    ==x== [[Plan|p]] %%\n\nafter %%"],
    ["a link in inline code", "`[[Plan|p]]` and [[Plan|p]]", "`[[Plan|p]]` and p ([[Plan]])"],
    ["a %% in code opens no comment", "`%%` keep %% gone %% end", "`%%` keep  end"],
    ["a %% in code closes no comment", "a %% open `%%` b", "a %% open `%%` b"],
    // The fence opened inside the comment runs to its own close: the "%%" in it is code, so the
    // comment has no end outside code and stays text.
    ["a fence opened inside a comment", "%% note\n```\ncode\n%%\n```\nafter", "%% note\n```\ncode\n%%\n```\nafter"],
    ["a fence left open to the end", "a ==b==\n```\n==c== %%", "a **b**\n```\n==c== %%"],
    ["CR LF code", "a\r\n```\r\n==x==\r\n```\r\n", "a\n```\n==x==\n```\n"],
  ])("code stays as written: %s", (_name, input, output) => {
    expect(convertObsidianSyntax(input, vaultLookup())).toBe(output);
  });
});

describe("htmlToMarkdown", () => {
  it("turns the Apple Notes sample into a list under a bold line", () => {
    const html = '<div><b>Groceries</b></div><div><br></div><ul><li>Milk</li><li class="todo-item">Eggs</li></ul>';
    expect(htmlToMarkdown(html)).toBe("**Groceries**\n\n- Milk\n- [ ] Eggs");
  });

  it.each([
    ["a whole document", "<!DOCTYPE html><HTML><head><title>x</title></head><Body><p>Hi</p></body></html>", "Hi"],
    ["headings", "<h1>A</h1><h2 id=x>B</h2><h3>C</h3><h4>D</h4>", "# A\n\n## B\n\n### C\n\n#### D"],
    ["inline marks", "<strong>b</strong> <em>i</em> <u>u</u> <s>s</s> <code>c</code>", "**b** *i* u ~~s~~ `c`"],
    ["b is not br or blockquote", "<blockquote>q<br/>r</blockquote>", "> q\n> r"],
    ["p is not pre", "<pre>x = 1</pre><p>t</p>", "```\nx = 1\n```\nt"],
    ["links with and without href", '<a href="https://x.org">x</a> <a name="n">n</a>', "[x](https://x.org) n"],
    ["images with and without alt", '<img src="a.png" alt="A"><img src="b.png">', "![A](a.png)![](b.png)"],
    ["references decoded once", "&amp;lt; &lt;b&gt; &quot;q&quot; &#39;s&#39;&nbsp;x", '&lt; <b> "q" \'s\' x'],
    ["unclosed tags closed as a browser closes them", "<b>open <i>too", "**open *too***"],
    ["every kind of character reference", "&copy; &#8212; &#x2014; &hellip; &amp;amp; &lt;b&gt;", "© — — … &amp; <b>"],
    ["script, style and template contents dropped", "a<script>x()</script><style>p{}</style><template>t</template>b", "ab"],
    ["a table with a header row and a short row", "<table><tr><th>A</th><th>B</th></tr><tr><td>1</td></tr></table>", "| A | B |\n| --- | --- |\n| 1 |  |"],
    ["lines of a source file", "<div>one</div>\n  <div>two</div>", "one\ntwo"],
    ["nested lists indented", "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "- a\n  - b\n- c"],
    ["a file nested deeper than any note keeps its words", "<div>".repeat(1001) + "a &amp; <b>b</b><script>x()</script> < c", "a & b < c"],
    ["preformatted text kept", "<pre>  x = 1\n\ty</pre>", "```\n  x = 1\n\ty\n```"],
    ["a lone < stays", "a < b", "a < b"],
    ["runs of line ends shrink", "<p>a</p><p></p><p></p><p>b</p>", "a\n\nb"],
  ])("%s", (_name, input, output) => {
    expect(htmlToMarkdown(input)).toBe(output);
  });

  // A quadratic rewrite takes minutes on these; a linear one milliseconds. The generous
  // time-out only stops a hang from blocking the run. (HTML is parsed by the page's own parser;
  // the browser test imports deeply nested and large HTML files.)
  it.each([
    ["unclosed tag starts", "<".repeat(1_000_000)],
    ["unclosed Obsidian links", "[[a|".repeat(200_000) + "]"],
    ["openers without a closer", "[[".repeat(300_000) + "]]"],
    ["embeds without a closer", "![[x.png|".repeat(200_000)],
  ])("stays linear on %s", (_name, input) => {
    expect(typeof convertObsidianSyntax(input)).toBe("string");
  }, 120_000);

  it("never throws on random markup", () => {
    const pieces = ["<b>", "</b>", "<li class=\"todo\">", "</li>", "<a href=\"x\">", "</a>", "<", ">", "&amp;", "&lt;", "[[", "|", "]]", "==", "%%", "\r\n", "text ", "<img src=\"s\" alt=\"a\">", "<br>", "<p>", "</p>"];
    const random = seededRandom(17);
    for (let round = 0; round < 300; round++) {
      let input = "";
      for (let i = 0; i < 60; i++) input += pieces[Math.floor(random() * pieces.length)];
      expect(() => htmlToMarkdown(input)).not.toThrow();
      expect(() => convertObsidianSyntax(input)).not.toThrow();
    }
  });
});
