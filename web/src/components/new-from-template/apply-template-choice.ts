// Creates what the "New from Template" dialog's user chose. Shared by every
// place that opens the dialog, so a choice means the same thing everywhere.
import type { DataProvider } from "../../core/provider";
import { sendEvent } from "../../core/events";
import { activateWorkflowTemplate, resolveTemplatePlaceholders } from "../../core/templates";
import type { TemplateChoice } from "./template-choice";

/** The title of a note started from the dialog. */
export const NEW_NOTE_TITLE = "Untitled";

/** Where a blank or template note is placed; a workflow's note ignores both. */
export interface NewNotePlacement {
  folderId?: string | null;
  tagIds?: readonly string[];
}

/** The note that a choice produced, and whether it is a plain new note (not a workflow's). */
export interface AppliedChoice {
  noteId: string;
  /** True for blank and template notes, which count as a created note; false for a workflow. */
  isNewNote: boolean;
}

/**
 * Creates the note (and, for a workflow, its tasks, tags and links) for a
 * dialog choice. A template's own tag names are not applied; the placement's
 * folder and tags are, except for a workflow.
 */
export async function applyTemplateChoice(
  provider: DataProvider,
  choice: TemplateChoice,
  placement: NewNotePlacement = {},
): Promise<AppliedChoice> {
  if (choice.kind === "workflow") {
    const activation = await activateWorkflowTemplate(provider, choice.template, choice.base);
    // The workflow may have created tags the sidebar does not show yet.
    sendEvent("qm:tags-changed");
    return { noteId: activation.noteId, isNewNote: false };
  }
  const content = choice.kind === "note" ? resolveTemplatePlaceholders(choice.template.content, NEW_NOTE_TITLE) : "";
  const note = await provider.createNote({
    title: NEW_NOTE_TITLE,
    content,
    format: "markdown",
    ...(placement.folderId ? { folderId: placement.folderId } : {}),
    ...(placement.tagIds && placement.tagIds.length > 0 ? { tagIds: [...placement.tagIds] } : {}),
  });
  return { noteId: note.id, isNewNote: true };
}
