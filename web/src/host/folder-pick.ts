// What the desktop host says about a folder picked through a file input. The
// host copies the folder for the page before the input receives its files, and
// tells the page, just before, how many files it had to skip or why it refused
// the folder; the copy goes once the page says it has read the files.

/** The event the host sends before the picked folder's files arrive (or instead of them). */
export const FOLDER_PICK_EVENT = "quillmoor:folder-pick";

/** The event with which the page tells the host it has read the picked folder's files. */
export const FOLDER_PICK_READ_EVENT = "quillmoor:folder-pick-read";

/** How the host handled a picked folder. */
export type FolderPickOutcome = { kind: "copied"; skipped: number } | { kind: "refused"; reason: string };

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
  const { refused, skipped } = value as { refused?: unknown; skipped?: unknown };
  if (typeof refused === "string" && refused) return { kind: "refused", reason: refused };
  if (typeof skipped === "number" && Number.isInteger(skipped) && skipped >= 0) return { kind: "copied", skipped };
  return null;
}

/** Calls `listener` for each folder pick the host reports; answers the function that stops. */
export function onFolderPick(listener: (outcome: FolderPickOutcome) => void, target: EventTarget = document): () => void {
  const handle = (event: Event) => {
    const outcome = parseFolderPick((event as CustomEvent<unknown>).detail);
    if (outcome) listener(outcome);
  };
  target.addEventListener(FOLDER_PICK_EVENT, handle);
  return () => target.removeEventListener(FOLDER_PICK_EVENT, handle);
}

/** Tells the host that the picked folder's files have been read, so that its copy can go. */
export function releasePickedFolder(target: EventTarget = document): void {
  target.dispatchEvent(new Event(FOLDER_PICK_READ_EVENT));
}
