// The picked files seen as one vault: which note a link names, which picked image a note embeds.
import { fileExtension } from "./file-names";
import type { ImportFile } from "./import-types";
import { codeSpans, maskSpans } from "./markdown-spans";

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

/** How names are compared: letter case ignored, and one way of writing each accented letter. */
export const nameKey = (name: string) => name.normalize("NFC").toLowerCase();

const withoutNoteSuffix = (path: string) => path.replace(/\.(md|markdown)$/i, "");
const baseName = (path: string) => path.slice(path.lastIndexOf("/") + 1);
const folderOf = (path: string) => (path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "");

interface Entry<T> {
  /** The path as `nameKey` gives it. */
  key: string;
  /** The path as picked, to order two paths that differ only in letter case. */
  path: string;
  depth: number;
  value: T;
}

/**
 * Of several files a name fits, the one a vault means: the one in the linking note's folder,
 * else the one with the shortest path (fewest folders), the tie broken by path order. Never the
 * order in which the platform listed the files.
 */
function best<T>(entries: readonly Entry<T>[] | undefined, fromFolder: string): Entry<T> | undefined {
  let chosen: Entry<T> | undefined;
  for (const entry of entries ?? []) if (!chosen || isBetter(entry, chosen, fromFolder)) chosen = entry;
  return chosen;
}

function isBetter<T>(a: Entry<T>, b: Entry<T>, fromFolder: string): boolean {
  const aHere = folderOf(a.key) === fromFolder;
  if (aHere !== (folderOf(b.key) === fromFolder)) return aHere;
  if (a.depth !== b.depth) return a.depth < b.depth;
  return a.key !== b.key ? a.key < b.key : a.path < b.path;
}

const push = <K, V>(map: Map<K, V[]>, key: K, value: V) => {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
};

/** Files found by path and by name as a vault finds them (see `best`), letter case ignored. */
class FileIndex<T> {
  private readonly byPath = new Map<string, Entry<T>[]>();
  private readonly byName = new Map<string, Entry<T>[]>();
  // Every ending of a path that starts after one of its folders ("b/c" of "a/b/c"): a link
  // naming the end of a path is found without looking at every path.
  private readonly byEnding = new Map<string, Entry<T>[]>();

  /** Adds a file by its path inside the picked folder. */
  add(path: string, value: T) {
    const key = nameKey(path);
    const entry: Entry<T> = { key, path, depth: key.split("/").length, value };
    push(this.byPath, key, entry);
    push(this.byName, baseName(key), entry);
    for (let slash = key.indexOf("/"); slash !== -1; slash = key.indexOf("/", slash + 1)) push(this.byEnding, key.slice(slash + 1), entry);
  }

  /**
   * The file that `target`, written in a note at `fromPath`, names: a path starting with "./" or
   * "../" from the note's folder; another path from the vault's top, else from the note's folder,
   * else as the end of a path; a bare name by its file name.
   */
  find(target: string, fromPath = ""): T | undefined {
    const from = folderOf(nameKey(fromPath));
    const written = nameKey(target.trim());
    if (/^\.\.?\//.test(written)) return this.get(`${from}/${written}`, from);
    const key = normalise(written);
    if (!key.includes("/")) return best(this.byName.get(key), from)?.value;
    return this.get(key, from) ?? (from ? this.get(`${from}/${key}`, from) : undefined) ?? best(this.byEnding.get(key), from)?.value;
  }

  /** Any file of the target's last name: files picked one by one have no folders to match. */
  findByName(target: string, fromPath = ""): T | undefined {
    return best(this.byName.get(baseName(normalise(nameKey(target)))), folderOf(nameKey(fromPath)))?.value;
  }

  /** The file at a path inside the picked folder. */
  get(path: string, fromFolder = ""): T | undefined {
    return best(this.byPath.get(normalise(nameKey(path))), fromFolder)?.value;
  }
}

/** A note of the vault that a wiki link leads to. */
export interface FoundNote {
  title: string;
  /** The note's place among the parsed notes of the run. */
  index: number;
  /** Whether the link named one of the note's aliases rather than its file. */
  viaAlias: boolean;
}

/** The notes of one run by the file they came from, and by the aliases their front matter gives. */
export class NoteIndex {
  private readonly files = new FileIndex<FoundNote>();
  private readonly aliases = new FileIndex<FoundNote>();

  add(file: ImportFile, title: string, index: number, aliases: readonly string[] = []) {
    const path = withoutNoteSuffix(innerPath(file));
    this.files.add(path, { title, index, viaAlias: false });
    // An alias is found as a name in the note's own folder, so the same rules choose between notes.
    const folder = folderOf(path);
    for (const alias of aliases) {
      if (!alias.includes("/")) this.aliases.add(folder ? `${folder}/${alias}` : alias, { title, index, viaAlias: true });
    }
  }

  /** The note a wiki link in the note at `fromPath` names (".md" optional): by its file, else by an alias; null when none. */
  find(target: string, fromPath: string): FoundNote | null {
    const name = withoutNoteSuffix(target.trim());
    const from = withoutNoteSuffix(fromPath);
    return this.files.find(name, from) ?? (name.includes("/") ? undefined : this.aliases.find(name, from)) ?? null;
  }
}

/** Why a picture a note embeds stayed a link. */
export interface ImageProblem {
  /** The note's file: its path below the picked folder (so two notes of one name stay apart), or its name when picked alone. */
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
   * note first, then from the vault's top (where a path starting with "/" begins), then as a vault
   * finds a name. An address with a scheme, or to a place in the note, is none.
   */
  resolve(target: string, notePath: string): ImportFile | undefined {
    let path = target.trim();
    if (path.startsWith("<") && path.endsWith(">")) path = path.slice(1, -1);
    if (isAddress(path)) return undefined;
    try {
      path = decodeURIComponent(path);
    } catch {
      // A lone "%" is part of the name.
    }
    if (path.startsWith("/")) return this.index.get(path);
    const folder = folderOf(notePath);
    return (folder ? this.index.get(`${folder}/${path}`, folder) : undefined) ?? this.index.find(path, notePath) ?? this.index.findByName(path, notePath);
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

/**
 * Whether a link target is an address rather than a file of the vault: it has a scheme, leads to
 * a place in the note ("#…") or to another host ("//…"). A path starting with one "/" is a file
 * from the picked folder's top.
 */
export function isAddress(target: string): boolean {
  return /^[a-z][a-z0-9+.-]*:/i.test(target) || target.startsWith("#") || target.startsWith("//");
}

/** How a rewrite looks up what a link of one note names. */
export interface NoteLookup {
  /** The imported note a wiki link of this note names, or null. */
  note(target: string): FoundNote | null;
  /** The data address of a picked picture the note names, or null when it stays a link. */
  image(target: string): string | null;
}

/** A lookup for text converted without a vault: nothing is found. */
export const NO_LOOKUP: NoteLookup = { note: () => null, image: () => null };

// "![alt](target)": alt on one line without brackets, the target without spaces or in "<…>".
// No part can run past the next "[" or "(", so a line of unclosed openers is read in linear time
// (and no bounded repeat, which the engine would unroll into a huge program). Nor past a masked
// character: code is never read as a picture.
const MARKDOWN_IMAGE = /!\[([^[\]\n\0]*)\]\((<[^<>\n\0]+>|[^()<\s\0]+)\)/g;

// "![[name]]" or "![[name|label]]", held to one line between brackets like the above.
const WIKI_EMBED = /!\[\[([^[\]\n|\0]+)(?:\|[^[\]\n\0]*)?\]\]/g;

/** The text with its code masked, so that no picture is found in it. */
const withoutCode = (text: string) => maskSpans(text, codeSpans(text), "\0");

/** The distinct picture names a note's text embeds outside code, either way; read before any picture is. */
export function embeddedPictureNames(text: string): Set<string> {
  const names = new Set<string>();
  if (!text.includes("![")) return names;
  const mask = withoutCode(text);
  for (const m of mask.matchAll(WIKI_EMBED)) names.add(m[1].replace(/\\$/, "").trim());
  for (const m of mask.matchAll(MARKDOWN_IMAGE)) names.add(m[2].startsWith("<") ? m[2].slice(1, -1) : m[2]);
  for (const name of names) if (!isImageName(name)) names.delete(name);
  return names;
}

/** Every Markdown image outside code whose target is a picked picture, pointed at its data address. */
export function rewriteMarkdownImages(text: string, lookup: NoteLookup): string {
  if (!text.includes("![")) return text;
  const out: string[] = [];
  let pos = 0;
  for (const m of withoutCode(text).matchAll(MARKDOWN_IMAGE)) {
    const [, alt, target] = m;
    if (target.startsWith("data:")) continue;
    const url = lookup.image(target.startsWith("<") ? target.slice(1, -1) : target);
    if (!url) continue;
    out.push(text.slice(pos, m.index), `![${alt}](${url})`);
    pos = m.index + m[0].length;
  }
  out.push(text.slice(pos));
  return out.join("");
}
