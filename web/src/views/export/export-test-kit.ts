// Notes built for the export tests.
import type { Note } from "../../core/records";

let next = 0;

/** A note with the given title and content and plain defaults elsewhere. */
export function buildMemoryNote(title: string, content: string): Note {
  const at = new Date("2026-01-01T00:00:00.000Z");
  next++;
  return {
    id: next.toString(16).padStart(21, "0"),
    title,
    content,
    format: "markdown",
    folderId: null,
    tagIds: [],
    pinned: false,
    archived: false,
    wordCount: content.split(/\s+/).filter(Boolean).length,
    dailyDate: null,
    createdAt: at,
    updatedAt: at,
  };
}
