// What the import parsers hand to the page: plain values, nothing written yet.
import type { ImageProblem } from "./vault-files";

export type { ImageProblem };

/** One picked file: its name, its path below a picked folder (empty when picked alone) and its text. */
export interface ImportFile {
  /** The file's name: text, as the browser or the desktop host decoded it. */
  readonly name: string;
  /** "/"-separated, beginning with the picked folder's own name; "" for a file picked by itself. */
  readonly webkitRelativePath: string;
  /** Bytes, when known (a picked `File` knows them). */
  readonly size?: number;
  text(): Promise<string>;
  /** The file's bytes, when they can be read (a picked `File` can): the text is then decoded by `readText`. */
  arrayBuffer?(): Promise<ArrayBuffer>;
}

/** One parsed file, ready to become a note. */
export interface ImportedNote {
  note: { title: string; content: string; format: "markdown" };
  filename: string;
  /** The file's path below the picked folder, or its name when it was picked alone. */
  relativePath: string;
  /** Tag names found in the file: lower case, each once, in the order first found. */
  extractedTags: string[];
  /** The wiki links of the note's text that lead to a note of the same run, one per title written. */
  links?: ImportedLink[];
}

/** A wiki link that leads to a note of the same run. */
export interface ImportedLink {
  /** The title written between the link's brackets. */
  title: string;
  /** The note it leads to: its place in the result's `notes`. */
  note: number;
}

/** A file that could not be read or parsed. */
export interface ImportError {
  file: string;
  error: string;
}

/** What a parser gives back for one batch of files. */
export interface ImportResult {
  source: string;
  notes: ImportedNote[];
  totalFiles: number;
  /** Files passed over: wrong extension or inside an excluded folder. */
  skippedFiles: number;
  errors: ImportError[];
  /** Pictures that notes embed and that stayed links: missing from the picked files, too large or unreadable. */
  imageProblems: ImageProblem[];
}

/** Parser options; only the Markdown-files parser consults `extractTags`. */
export interface ImportOptions {
  extractTags: boolean;
  /** How a picked picture becomes the data address a note holds; the editor's own fitting when not given. */
  readImage?: (file: ImportFile) => Promise<string>;
  /** Called as the picked files are read: how many of how many. */
  onProgress?: (done: number, total: number) => void;
}
