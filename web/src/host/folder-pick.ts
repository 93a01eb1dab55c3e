// What the desktop host says about a folder picked through a file input. The
// host copies the folder for the page before the input receives its files: it
// tells the page how the copy goes, then, just before the files arrive, what it
// copied and what it left out (or why it refused the folder); the copy goes once
// the page says it has read the files. A pick belongs to the page's document and
// may outlive the view that started it, so its state is kept for the page's life.

/** The event the host sends while it copies a picked folder and before its files arrive. */
export const FOLDER_PICK_EVENT = "quillmoor:folder-pick";

/** The event with which the page tells the host it has read the picked folder's files. */
export const FOLDER_PICK_READ_EVENT = "quillmoor:folder-pick-read";

/** A file or folder whose name the page could not have read, and the name it got. */
export interface RenamedEntry {
  from: string;
  to: string;
}

/** What the host copied of a picked folder; paths begin with the folder's name. */
export interface CopiedFolder {
  /** Files copied; none arrive when this is 0. */
  copied: number;
  /** Files that vanished or could not be read during the copy. */
  skipped: number;
  /** Symbolic links, which are not followed. */
  links: string[];
  /** Names that were not readable text, given readable ones. */
  renamed: RenamedEntry[];
  /** Folders nested too deep to copy, left out with everything in them. */
  tooDeep: string[];
}

/** One report of the host about a folder pick. */
export type FolderPickOutcome =
  | { kind: "copying"; files: number }
  | { kind: "busy"; reason: string }
  | { kind: "refused"; reason: string }
  | { kind: "copied"; folder: CopiedFolder };

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);
const count = (value: unknown): number | null => (typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : null);

/** Reads the host's event detail (JSON text); null for anything else. */
export function parseFolderPick(detail: unknown): FolderPickOutcome | null {
  if (typeof detail !== "string") return null;
  let value: unknown;
  try {
    value = JSON.parse(detail);
  } catch {
    return null; // not the host's: only it sends this event with JSON text
  }
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.refused === "string" && v.refused) return { kind: "refused", reason: v.refused };
  if (typeof v.busy === "string" && v.busy) return { kind: "busy", reason: v.busy };
  const copying = count(v.copying);
  if (copying !== null) return { kind: "copying", files: copying };
  const copied = count(v.copied);
  if (copied === null) return null;
  const isRenamed = (r: unknown): r is RenamedEntry =>
    typeof r === "object" && r !== null && typeof (r as RenamedEntry).from === "string" && typeof (r as RenamedEntry).to === "string";
  const renamed = Array.isArray(v.renamed) ? (v.renamed as unknown[]).filter(isRenamed) : [];
  return { kind: "copied", folder: { copied, skipped: count(v.skipped) ?? 0, links: texts(v.links), renamed, tooDeep: texts(v.tooDeep) } };
}

/** Where this page's folder pick stands. */
export interface FolderPickStatus {
  /** Files copied so far while the host copies a picked folder; null when no copy runs. */
  copying: number | null;
  /** Why the host turned down a request while its copy ran, until the copy ends. */
  busy: string | null;
  /** How the last pick ended: refused, or copied; null until one ends, or once cleared. */
  ended: Extract<FolderPickOutcome, { kind: "refused" | "copied" }> | null;
}

let status: FolderPickStatus = { copying: null, busy: null, ended: null };
const listeners = new Set<(status: FolderPickStatus) => void>();
let watching = false;

function update(next: FolderPickStatus) {
  status = next;
  for (const listener of [...listeners]) listener(status);
}

function hear(outcome: FolderPickOutcome) {
  switch (outcome.kind) {
    case "copying":
      return update({ ...status, copying: outcome.files, ended: null });
    case "busy":
      return update({ ...status, busy: outcome.reason });
    default:
      return update({ copying: null, busy: null, ended: outcome });
  }
}

/** This page's folder pick now. */
export function folderPickStatus(): FolderPickStatus {
  return status;
}

/**
 * Calls `listener` with each change of this page's folder pick; answers the function that stops.
 * The host's reports are heard from the first call on for the rest of the page's life, so a view
 * shown again during a copy still knows it runs.
 */
export function watchFolderPicks(listener: (status: FolderPickStatus) => void, target: EventTarget = document): () => void {
  if (!watching) {
    watching = true;
    target.addEventListener(FOLDER_PICK_EVENT, (event) => {
      const outcome = parseFolderPick((event as CustomEvent<unknown>).detail);
      if (outcome) hear(outcome);
    });
  }
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Forgets how the last pick ended (a new pick starts, or the result was put away). */
export function clearFolderPickEnd(): void {
  if (status.ended) update({ ...status, ended: null });
}

/** Tells the host that the picked folder's files have been read, so that its copy can go. */
export function releasePickedFolder(target: EventTarget = document): void {
  target.dispatchEvent(new Event(FOLDER_PICK_READ_EVENT));
}
