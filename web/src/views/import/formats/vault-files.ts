// The picked files seen as one vault: which note a link names, which picked image a note embeds.
import { fileExtension } from "./file-names";
import type { ImportFile } from "./import-types";

/** Extensions of the pictures a note can show. */
const IMAGE_EXTENSIONS = new Set(["png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "avif"]);

/** Whether a file name or link target names a picture. */
export function isImageName(name: string): boolean {
  return IMAGE_EXTENSIONS.has(fileExtension(name));
}

/** A file's path inside the picked folder (without the folder's own name), or its name when picked alone. */
export function innerPath(file: ImportFile): string {
  const path = file.webkitRelativePath || file.name;
  const slash = path.indexOf("/");
  return file.webkitRelativePath && slash >= 0 ? path.slice(slash + 1) : path;
}

/** "a/./b/../c" as "a/c"; a path climbing out of the folder keeps its ".." parts and matches nothing. */
function normalise(path: string): string {
  const out: string[] = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === ".." && out.length > 0 && out[out.length - 1] !== "..") out.pop();
    else out.push(part);
  }
  return out.join("/");
}

const withoutNoteSuffix = (path: string) => path.replace(/\.(md|markdown)$/i, "");
const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/** Files found by path and by name, letter case ignored; the first file of a name wins. */
class FileIndex<T> {
  private readonly byPath = new Map<string, T>();
  private readonly byName = new Map<string, T>();
  // Every ending of a path that starts after one of its folders ("b/c" of "a/b/c"), first file
  // first: a link naming the end of a path is found without looking at every path.
  private readonly byEnding = new Map<string, T>();

  add(path: string, value: T) {
    const key = path.toLowerCase();
    if (this.byPath.has(key)) return;
    this.byPath.set(key, value);
    const name = baseName(key);
    if (!this.byName.has(name)) this.byName.set(name, value);
    for (let slash = key.indexOf("/"); slash !== -1; slash = key.indexOf("/", slash + 1)) {
      const ending = key.slice(slash + 1);
      if (!this.byEnding.has(ending)) this.byEnding.set(ending, value);
    }
  }

  /** A target with a folder matches by path (from the vault's top, or ending the path); one without, by name. */
  find(target: string): T | undefined {
    const key = normalise(target.toLowerCase());
    if (!key.includes("/")) return this.byName.get(key);
    return this.byPath.get(key) ?? this.byEnding.get(key);
  }

  /** Any file of the target's last name: files picked one by one have no folders to match. */
  findByName(target: string): T | undefined {
    return this.byName.get(baseName(normalise(target.toLowerCase())));
  }

  get(path: string): T | undefined {
    return this.byPath.get(normalise(path.toLowerCase()));
  }
}

/** The notes of one run by the file they came from. */
export class NoteIndex {
  private readonly index = new FileIndex<string>();

  add(file: ImportFile, title: string) {
    this.index.add(withoutNoteSuffix(innerPath(file)), title);
  }

  /** The title of the note imported from the file a wiki link names (".md" optional), or null. */
  titleOf(target: string): string | null {
    return this.index.find(withoutNoteSuffix(target.trim())) ?? null;
  }
}

/** Why a picture a note embeds stayed a link. */
export interface ImageProblem {
  /** The note's file. */
  file: string;
  /** The picture as the note names it. */
  image: string;
  reason: string;
}

/** The outcome of storing one picked picture: its data address, or why it could not be stored. */
type StoredImage = { url: string } | { reason: string };

export const IMAGE_NOT_FOUND = "not among the picked files";

/** The picked pictures of one run: found by the path a note gives, read once each. */
export class ImageIndex {
  private readonly index = new FileIndex<ImportFile>();
  private readonly stored = new Map<ImportFile, StoredImage>();
  private readonly wanted = new Set<ImportFile>();
  private readonly used = new Set<ImportFile>();

  add(file: ImportFile) {
    this.index.add(innerPath(file), file);
  }

  /**
   * The picked file a note at `notePath` (inside the picked folder) means by `target`: beside the
   * note first, then from the vault's top, then any picture of that name. An address (with a scheme or from the root) is none.
   */
  resolve(target: string, notePath: string): ImportFile | undefined {
    let path = target.trim();
    if (path.startsWith("<") && path.endsWith(">")) path = path.slice(1, -1);
    if (/^[a-z][a-z0-9+.-]*:/i.test(path) || path.startsWith("/") || path.startsWith("#")) return undefined;
    try {
      path = decodeURIComponent(path);
    } catch {
      // A lone "%" is part of the name.
    }
    const folder = notePath.includes("/") ? notePath.slice(0, notePath.lastIndexOf("/")) : "";
    return (folder ? this.index.get(`${folder}/${path}`) : undefined) ?? this.index.find(path) ?? this.index.findByName(path);
  }

  /** Marks a file as wanted by some note, so that `load` reads it. */
  want(file: ImportFile) {
    this.wanted.add(file);
  }

  /** Reads every wanted picture, a few at a time. */
  async load(read: (file: ImportFile) => Promise<string>, maxBytes: number): Promise<void> {
    const files = [...this.wanted].filter((f) => !this.stored.has(f));
    const results = await mapInOrder(files, READS_AT_ONCE, async (file): Promise<StoredImage> => {
      if (file.size !== undefined && file.size > maxBytes) {
        return { reason: `larger than ${Math.round(maxBytes / (1024 * 1024))} MB (${(file.size / (1024 * 1024)).toFixed(1)} MB)` };
      }
      try {
        return { url: await read(file) };
      } catch (error) {
        return { reason: error instanceof Error ? error.message : String(error) };
      }
    });
    files.forEach((file, i) => this.stored.set(file, results[i]));
  }

  /** What became of a file: its data address, or why it stayed a link. */
  outcome(file: ImportFile | undefined): StoredImage {
    if (!file) return { reason: IMAGE_NOT_FOUND };
    return this.stored.get(file) ?? { reason: IMAGE_NOT_FOUND };
  }

  /** Marks a stored file as now held by a note. */
  use(file: ImportFile) {
    this.used.add(file);
  }

  /** The picked files that some note now holds. */
  usedFiles(): ReadonlySet<ImportFile> {
    return this.used;
  }
}

/** Files read at the same time: enough to hide each read's latency, few enough to bound memory. */
export const READS_AT_ONCE = 16;

/** `fn` over `items` with at most `limit` calls running at once; results in the order of `items`. */
export async function mapInOrder<T, R>(items: readonly T[], limit: number, fn: (item: T, index: number) => Promise<R>): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await fn(items[i], i);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}

/** How a rewrite looks up what a link of one note names. */
export interface NoteLookup {
  /** The title of the imported note a wiki link names, or null. */
  noteTitle(target: string): string | null;
  /** The data address of a picked picture the note names, or null when it stays a link. */
  image(target: string): string | null;
}

/** A lookup for text converted without a vault: nothing is found. */
export const NO_LOOKUP: NoteLookup = { noteTitle: () => null, image: () => null };

// "![alt](target)": alt on one line without brackets, the target without spaces or in "<…>".
// No part can run past the next "[" or "(", so a line of unclosed openers is read in linear time
// (and no bounded repeat, which the engine would unroll into a huge program).
const MARKDOWN_IMAGE = /!\[([^[\]\n]*)\]\((<[^<>\n]+>|[^()<\s]+)\)/g;

// "![[name]]" or "![[name|label]]", held to one line between brackets like the above.
const WIKI_EMBED = /!\[\[([^[\]\n|]+)(?:\|[^[\]\n]*)?\]\]/g;

/** The distinct picture names a note's text embeds, either way; read before any picture is. */
export function embeddedPictureNames(text: string): Set<string> {
  const names = new Set<string>();
  if (!text.includes("![")) return names;
  for (const m of text.matchAll(WIKI_EMBED)) names.add(m[1].replace(/\\$/, "").trim());
  for (const m of text.matchAll(MARKDOWN_IMAGE)) names.add(m[2].startsWith("<") ? m[2].slice(1, -1) : m[2]);
  for (const name of names) if (!isImageName(name)) names.delete(name);
  return names;
}

/** Every Markdown image whose target is a picked picture, pointed at its data address. */
export function rewriteMarkdownImages(text: string, lookup: NoteLookup): string {
  if (!text.includes("![")) return text;
  return text.replace(MARKDOWN_IMAGE, (whole, alt: string, target: string) => {
    if (target.startsWith("data:")) return whole;
    const url = lookup.image(target.startsWith("<") ? target.slice(1, -1) : target);
    return url ? `![${alt}](${url})` : whole;
  });
}
