import { describe, expect, it } from "vitest";
import { leftOutLines, nothingToImport, shownPath, SHOWN_PATH_CHARS } from "./pick-lines";

const folder = (over: object = {}) => ({ copied: 0, skipped: 0, links: [], renamed: [], tooDeep: [], ...over });

describe("nothingToImport", () => {
  it.each([
    ["empty", folder(), "Nothing to import: the folder holds no files."],
    ["one link", folder({ links: ["V/a.md"] }), "Nothing to import: the folder holds only 1 symbolic link, which is not followed."],
    [
      "links, a deep folder and an unreadable file",
      folder({ links: ["V/a.md", "V/b.md"], tooDeep: ["V/x"], skipped: 1 }),
      "Nothing to import: the folder holds only 2 symbolic links, which are not followed; 1 folder nested too deep; 1 file that could not be read.",
    ],
  ])("%s", (_name, picked, line) => expect(nothingToImport(picked)).toBe(line));
});

describe("leftOutLines", () => {
  it("shows a path of thousands of characters by its start and its end", () => {
    const deep = "Vault/Deep/" + Array.from({ length: 18 }, () => "d".repeat(200)).join("/") + "/日記";
    const [line] = leftOutLines(folder({ copied: 3, tooDeep: [deep] }));
    expect(line.heading).toBe("⏭ 1 folder skipped (nested too deep)");
    const [item] = line.items;
    expect([...item].length).toBe(SHOWN_PATH_CHARS);
    expect(item.startsWith("Vault/Deep/ddd")).toBe(true);
    expect(item.endsWith("ddd/日記")).toBe(true);
    expect(item).toContain("…");
    expect(shownPath("Vault/a.md")).toBe("Vault/a.md");
  });
});
