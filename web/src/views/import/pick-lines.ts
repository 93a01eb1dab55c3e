// The lines the Import view shows of a folder pick that the desktop host copied.
import type { CopiedFolder } from "../../host/folder-pick";

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** Longest path shown whole; a folder nested too deep has a path of thousands of characters. */
export const SHOWN_PATH_CHARS = 160;

/** `path` with its middle left out when it is longer than `SHOWN_PATH_CHARS`, its start and its end kept. */
export function shownPath(path: string): string {
  const chars = [...path];
  if (chars.length <= SHOWN_PATH_CHARS) return path;
  const keep = (SHOWN_PATH_CHARS - 1) / 2;
  return `${chars.slice(0, Math.ceil(keep)).join("")}…${chars.slice(-Math.floor(keep)).join("")}`;
}

/** The one line of a picked folder that held nothing to import, saying what it did hold. */
export function nothingToImport(folder: CopiedFolder): string {
  const held = [
    folder.links.length > 0
      ? `${plural(folder.links.length, "symbolic link", "symbolic links")}, which ${folder.links.length === 1 ? "is" : "are"} not followed`
      : "",
    folder.tooDeep.length > 0 ? `${plural(folder.tooDeep.length, "folder", "folders")} nested too deep` : "",
    folder.skipped > 0 ? `${plural(folder.skipped, "file", "files")} that could not be read` : "",
  ].filter(Boolean);
  return held.length === 0 ? "Nothing to import: the folder holds no files." : `Nothing to import: the folder holds only ${held.join("; ")}.`;
}

/** The result panel's headings for what the copy left out or renamed, each with its list. */
export function leftOutLines(folder: CopiedFolder): { id: string; heading: string; items: string[] }[] {
  return [
    { id: "import-unread", heading: `⏭ ${plural(folder.skipped, "file", "files")} skipped (could not be read)`, items: [] as string[], shown: folder.skipped > 0 },
    { id: "import-too-deep", heading: `⏭ ${plural(folder.tooDeep.length, "folder", "folders")} skipped (nested too deep)`, items: folder.tooDeep.map(shownPath), shown: folder.tooDeep.length > 0 },
    { id: "import-links", heading: `⏭ ${plural(folder.links.length, "link", "links")} not followed`, items: folder.links.map(shownPath), shown: folder.links.length > 0 },
    {
      id: "import-renamed",
      heading: `✎ ${plural(folder.renamed.length, "name", "names")} could not be read and ${folder.renamed.length === 1 ? "was" : "were"} renamed`,
      items: folder.renamed.map((r) => `${shownPath(r.from)} → ${shownPath(r.to)}`),
      shown: folder.renamed.length > 0,
    },
  ]
    .filter((line) => line.shown)
    .map(({ id, heading, items }) => ({ id, heading, items }));
}
