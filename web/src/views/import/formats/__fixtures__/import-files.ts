// Small picked-file sets, one per import source, written for the parser tests.
import type { ImportFile } from "../import-types";

/** A picked file: `path` with a "/" is a file below a picked folder, otherwise a file picked alone. */
export function pickedFile(path: string, text: string): ImportFile {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { name, webkitRelativePath: path.includes("/") ? path : "", text: () => Promise.resolve(text) };
}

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

export const bearFiles = (): ImportFile[] => [
  pickedFile("Recipes.md", "# Bread #food\r\nFlour and #kitchen/baking.\r\n## Steps #ignored\r\nKnead #v1.2"),
  pickedFile("Empty.txt", ""),
];

export const obsidianVault = (): ImportFile[] => [
  pickedFile("Vault/a.md", "---\ntags: [Alpha, beta]\n---\n# A\nSee [[Projects/b|project b]] and ![[map.png]]. #gamma"),
  pickedFile("Vault/Projects/b.md", "> [!tip] Keep going\n==key== %% hidden %%point\r\n"),
  pickedFile("Vault/Projects/2024/c.md", "Plain text about [[A]]"),
  pickedFile("Vault/.obsidian/workspace.md", "settings"),
  pickedFile("Vault/.trash/old.md", "gone"),
  pickedFile("Vault/map.png", "png"),
];

export const appleNotesFiles = (): ImportFile[] => [
  pickedFile(
    "Groceries.html",
    '<html><head><title>x</title></head><body><div><b>Groceries</b></div><div><br></div><ul><li>Milk</li><li class="todo-item">Eggs</li></ul><p>&amp;lt;tag&amp;gt;</p></body></html>',
  ),
  pickedFile("Groceries.md", "---\nnot: front matter\n---\n**Groceries** #kept"),
];
