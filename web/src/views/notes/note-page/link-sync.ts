// Keeps a note's link records in step with the wiki links in its text.
import type { DataProvider } from "../../../core/provider";
import { extractWikiLinks } from "../../../editor/wiki-links";
import { findByTitle } from "./note-text";
import { reportFailure } from "../../../core/report-failure";

/** How many search results are looked through for a link's target. */
const TARGET_SEARCH_LIMIT = 5;

/**
 * One link record per wiki-link title of the note: creates the missing ones
 * (when a note of that title exists) and deletes those whose title left the
 * text. Links without a label (a workflow's links to its tasks) are never
 * touched, and an existing link is never re-pointed. Failures are dropped:
 * the next save repairs the records.
 */
export async function syncLinks(provider: DataProvider, noteId: string, text: string): Promise<void> {
  try {
    const titles = extractWikiLinks(text);
    const existing = await provider.getLinks("note", noteId);
    const labels = new Set(existing.map((l) => l.label));
    for (const title of titles) {
      if (labels.has(title)) continue;
      try {
        const found = findByTitle(await provider.getNotes({ search: title, limit: TARGET_SEARCH_LIMIT }), title);
        if (found) {
          await provider.createLink({ sourceType: "note", sourceId: noteId, targetType: "note", targetId: found.id, label: title });
        }
      } catch (error) {
        // The next save tries again.
        reportFailure("Linking the note", error, { notice: false });
      }
    }
    const wanted = new Set(titles);
    for (const link of existing) {
      if (link.label && !wanted.has(link.label)) {
        try {
          await provider.deleteLink(link.id);
        } catch (error) {
          // The next save tries again.
          reportFailure("Unlinking the note", error, { notice: false });
        }
      }
    }
  } catch (error) {
    // The next save tries again.
    reportFailure("Reading the note's links", error, { notice: false });
  }
}
