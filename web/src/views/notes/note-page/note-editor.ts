// The note page's editor: the factory with the extensions the page installs,
// in their order. Kept apart from the page so the benchmark opens the same editor.
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { createEditor } from "../../../editor/create-editor";
import { openExternalUrl } from "../../../host/links";
import { isInTable } from "../../../editor/format-commands";
import { autoLinks } from "../../../editor/links";
import { livePreview } from "../../../editor/live-preview";
import { markdownStyling } from "../../../editor/markdown-styling";
import { imagePasteDrop } from "../../../editor/image-insert";
import { imagePreviews } from "../../../editor/image-previews";
import { selectionFormatBar } from "../../../editor/selection-bar";
import { tableEditing } from "../../../editor/tables";
import { smartTypography } from "../../../editor/typography";
import { typewriterCompartment } from "../../../editor/typewriter";
import { wikiLinks } from "../../../editor/wiki-links";

/** Options of `createNoteEditor`. */
export interface NoteEditorOptions {
  parent: HTMLElement;
  content: string;
  /** Called after every change of the text; the page takes the text itself only when it saves. */
  onDocChange: (update: ViewUpdate) => void;
  onLinkClick: (title: string) => void;
  onInTableChange: (inTable: boolean) => void;
  /** Called after every change of the selection. */
  onSelectionSet?: () => void;
  /** Markdown marks hidden away from the caret (true) or shown as plain source. */
  proseMode?: boolean;
  /** How many pixels at the bottom of the editor's scrolling box the page covers (its format bar). */
  coveredBelow?: (view: EditorView) => number;
}

/** The note editor's name for a screen reader. */
export const NOTE_EDITOR_LABEL = "Note text";

/** The full editor of the note page. */
export function createNoteEditor(options: NoteEditorOptions): EditorView {
  return createEditor({
    parent: options.parent,
    content: options.content,
    openLink: openExternalUrl,
    label: NOTE_EDITOR_LABEL,
    extensions: [
      wikiLinks({ onLinkClick: options.onLinkClick }),
      markdownStyling(),
      selectionFormatBar,
      smartTypography(),
      autoLinks(),
      imagePasteDrop(),
      imagePreviews(),
      tableEditing(),
      livePreview(options.proseMode ?? true),
      typewriterCompartment.of([]),
      // The caret is scrolled clear of what floats over the editor's bottom edge, not under it.
      EditorView.scrollMargins.of((view) => ({ bottom: options.coveredBelow?.(view) ?? 0 })),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) options.onDocChange(u);
        if (u.selectionSet || u.docChanged) options.onInTableChange(isInTable(u.view));
        if (u.selectionSet) options.onSelectionSet?.();
      }),
    ],
  });
}
