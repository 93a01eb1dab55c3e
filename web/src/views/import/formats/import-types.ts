// What the import parsers hand to the page: plain values, nothing written yet.

/** One picked file: its name, its path below a picked folder (empty when picked alone) and its text. */
export interface ImportFile {
  readonly name: string;
  /** "/"-separated, beginning with the picked folder's own name; "" for a file picked by itself. */
  readonly webkitRelativePath: string;
  text(): Promise<string>;
}

/** One parsed file, ready to become a note. */
export interface ImportedNote {
  note: { title: string; content: string; format: "markdown" };
  filename: string;
  /** The file's path below the picked folder, or its name when it was picked alone. */
  relativePath: string;
  /** Tag names found in the file: lower case, each once, in the order first found. */
  extractedTags: string[];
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
}

/** Parser options; only the Markdown-files parser consults `extractTags`. */
export interface ImportOptions {
  extractTags: boolean;
}
