// Saving a note's text that could not be merged with the stored one, and telling
// every page that shows the note where that text went.
import type { DataProvider } from "./provider";
import type { Note } from "./records";

/** The channel on which a page says it kept its text of a note as a conflicted copy. */
export const CONFLICT_CHANNEL = "quillmoor-conflict-copies";

/** Where one page's text of a note went: the note, and the copy made of it. */
export interface ConflictCopy {
  noteId: string;
  copyId: string;
  copyTitle: string;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** "<title> (conflicted copy 2026-12-17 14:05)", in local time; an untitled note counts as "Untitled". */
export function conflictCopyTitle(title: string, at: Date): string {
  const when = `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())} ${pad(at.getHours())}:${pad(at.getMinutes())}`;
  return `${title.trim() || "Untitled"} (conflicted copy ${when})`;
}

/**
 * Stores `content` as a new note beside `stored`: the same folder, tags and format, never a
 * journal entry of a day. Other pages hear of it through `onConflictCopy`.
 */
export async function saveConflictCopy(provider: DataProvider, stored: Note, title: string, content: string, at = new Date()): Promise<Note> {
  const copy = await provider.createNote({
    title: conflictCopyTitle(title, at),
    content,
    format: stored.format,
    folderId: stored.folderId,
    tagIds: [...stored.tagIds],
  });
  if (typeof BroadcastChannel !== "undefined") {
    const channel = new BroadcastChannel(CONFLICT_CHANNEL);
    channel.postMessage({ noteId: stored.id, copyId: copy.id, copyTitle: copy.title } satisfies ConflictCopy);
    channel.close();
  }
  return copy;
}

/** Calls `listener` for each conflicted copy another page makes, until the returned function is called. */
export function onConflictCopy(listener: (copy: ConflictCopy) => void): () => void {
  if (typeof BroadcastChannel === "undefined") return () => {};
  const channel = new BroadcastChannel(CONFLICT_CHANNEL);
  channel.onmessage = (event: MessageEvent) => {
    const c = event.data as Partial<ConflictCopy> | null;
    if (typeof c?.noteId === "string" && typeof c.copyId === "string" && typeof c.copyTitle === "string") {
      listener({ noteId: c.noteId, copyId: c.copyId, copyTitle: c.copyTitle });
    }
  };
  return () => channel.close();
}
