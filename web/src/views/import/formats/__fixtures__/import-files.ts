// Small picked-file sets, one per import source, written for the parser tests.
import type { ImportFile } from "../import-types";

/** A picked file: `path` with a "/" is a file below a picked folder, otherwise a file picked alone. */
export function pickedFile(path: string, text: string, size = text.length): ImportFile {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { name, webkitRelativePath: path.includes("/") ? path : "", size, text: () => Promise.resolve(text) };
}

/** Stands in for the editor's image fitting: the file's text as a data address. */
export const fakeReadImage = async (file: ImportFile) => `data:image/png;base64,${btoa(await file.text())}`;

/** A file whose reading fails, as a file removed after it was picked does. */
export function unreadableFile(name: string): ImportFile {
  return { name, webkitRelativePath: "", text: () => Promise.reject(new Error("The file could not be read")) };
}

export const markdownFiles = (): ImportFile[] => [
  pickedFile("trip.md", "---\ntitle: Trip notes\ntags: [travel, Work]\n---\nHello #World and #work/plans"),
  pickedFile("trip-windows.md", "---\r\ntitle: Trip notes\r\ntags: [travel, Work]\r\n---\r\nHello #World and #work/plans"),
  pickedFile("plain.txt", "# Shopping\n- milk #errands"),
  pickedFile("README", "not a note"),
  pickedFile("plan.docx", "binary"),
];

/** Bear's Markdown export: CR LF lines, tags anywhere, pictures in a folder named after the note. */
export const bearFiles = (): ImportFile[] => [
  pickedFile(
    "Recipes.md",
    "# Bread #food\r\nFlour and #kitchen/baking.\r\n## Steps #ignored\r\nKnead #v1.2\r\n![](Recipes/IMG%200001.jpeg)\r\n![](Recipes/huge.png)\r\n`#notatag`",
  ),
  pickedFile("Empty.txt", ""),
  pickedFile("IMG 0001.jpeg", "JPG"),
  pickedFile("huge.png", "PNG", 6 * 1024 * 1024),
];

/**
 * A vault as Obsidian writes it: YAML front matter with a block list, notes named by their files
 * (none starts with a heading of its name), links by file name with aliases, heading and block
 * suffixes, embeds of a picture in an attachments folder, of a missing one and of a note.
 */
export const obsidianVault = (): ImportFile[] => [
  pickedFile(
    "Vault/Plan.md",
    "---\ntags:\n  - project\n  - area/work\ncreated: 2024-05-01\n---\n\nThe plan for the year.\n\n## Details\nSteps. #inline\n\n```c\n#define MAX 10\n```\n\n    #indented code\n\nRun `#spacedcode` ==now==. %% private %%\n",
  ),
  pickedFile(
    "Vault/Daily/2024-05-01.md",
    "Met about [[Plan|the plan]], [[Plan#Details]] and [[ideas|Ideas]].\n![[diagram.png]]\n![[missing.png|200]]\n![[Notes/Ideas]]\n> [!tip] See [[Nowhere]] and [[#Today]]\n",
  ),
  pickedFile("Vault/Notes/Ideas.md", "---\ntitle: \"Ideas: open\"\ntags: [plan, \"#Work\"]\n---\nBrainstorm\n- [[Plan#^b1c2|block]]\n"),
  pickedFile("Vault/Notes/Broken.md", "---\ntags: [unclosed\n---\nBody"),
  pickedFile("Vault/attachments/diagram.png", "PNG"),
  pickedFile("Vault/attachments/unused.png", "PNG"),
  pickedFile("Vault/.obsidian/app.json", "{}"),
  pickedFile("Vault/.trash/old.md", "gone"),
];

/** Apple Notes' HTML export: a bold first line, a table, references of every kind, a script and a style. */
export const appleNotesFiles = (): ImportFile[] => [
  pickedFile(
    "Groceries.html",
    '<!DOCTYPE html><html><head><meta charset="utf-8"><title>x</title><style>body { font: 12px }</style><script>var a = 1;</script></head>' +
      '<body><div><b>Groceries</b></div><div><br></div>\n<div>Prices &copy; 2024 &#8212; weekly&nbsp;list &#x1F34E;</div><div><br></div>' +
      "<table><tbody><tr><td><div>Name</div></td><td><div>Qty</div></td></tr><tr><td><div>Apples</div></td><td>3</td></tr><tr><td>a | b</td></tr></tbody></table>" +
      '<ul><li>Milk</li><li class="todo-item">Eggs</li></ul><p>&amp;lt;tag&amp;gt;</p><script>document.title = "x";</script><template><p>hidden</p></template></body></html>',
  ),
  pickedFile("Groceries.md", "---\nnot: front matter\n---\n**Groceries** #kept"),
];
