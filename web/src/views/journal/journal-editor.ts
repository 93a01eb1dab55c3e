// Today's journal: the loaded note, its editor and its auto-save. Putting a
// stored note into the editor is not an edit (nothing is saved, no activity);
// a pending save is written, never dropped, when the day changes or the view goes.
import type { Extension } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { createSignal, type Accessor } from "solid-js";
import { guardUnsavedWork } from "../../host/close-guard";
import type { DataProvider } from "../../core/provider";
import { type Note } from "../../core/records";
import { countWords } from "../../core/text-measures";
import { createEditor, isDocumentLoad, loadDocument } from "../../editor/create-editor";
import { openExternalUrl } from "../../host/links";
import { autoLinks } from "../../editor/links";
import { livePreview, setProseMode } from "../../editor/live-preview";
import { markdownStyling } from "../../editor/markdown-styling";
import { imagePasteDrop } from "../../editor/image-insert";
import { selectionFormatBar } from "../../editor/selection-bar";
import { tableEditing } from "../../editor/tables";
import { smartTypography } from "../../editor/typography";
import { createNoteSaver, type SaveSnapshot } from "../../editor/note-saver";
import { settleDraft, stashDraft, takeDraft } from "../../editor/unsaved-drafts";

/** The journal editor's extensions in their order. */
export function journalExtensions(proseMode = true): Extension[] {
  return [
    markdownStyling(),
    selectionFormatBar,
    smartTypography(),
    autoLinks(),
    imagePasteDrop(),
    tableEditing(),
    livePreview(proseMode),
  ];
}

/** Options of `createJournal`. */
export interface JournalOptions {
  provider: () => DataProvider;
  /** Called after each written save with the saved note's id and word count. */
  onSaved: (noteId: string, wordCount: number) => void;
  delayMs?: number;
  /** The settings' prose mode, read when the editor is made and each time a note is put into it. */
  proseMode?: () => boolean;
}

/** The journal state and its operations; must be created inside a component. */
export interface Journal {
  note: Accessor<Note | null>;
  wordCount: Accessor<number>;
  hasFocus: Accessor<boolean>;
  /** The error of the last refused save, or null once a save is written again. */
  saveError: Accessor<unknown>;
  /** Creates the editor in `parent`; call once, when the container exists. */
  mount(parent: HTMLElement): void;
  /** Writes what is pending for the note being left, then shows none until `show`. */
  leave(): void;
  /** Puts a loaded (or created) note, or none, into the editor. */
  show(note: Note | null): void;
  /** Writes what is pending and destroys the editor. */
  dispose(): void;
  /** Shows the open editor's Markdown marks hidden away from the caret (true) or as plain source. */
  setProseMode(on: boolean): void;
}

/** Creates the journal of a Today view. */
export function createJournal(options: JournalOptions): Journal {
  const [note, setNote] = createSignal<Note | null>(null);
  const [wordCount, setWordCount] = createSignal(0);
  const [hasFocus, setHasFocus] = createSignal(false);
  const [saveError, setSaveError] = createSignal<unknown>(null);
  let view: EditorView | undefined;

  const snapshot = (): SaveSnapshot | null => {
    const current = note();
    if (!current) return null;
    return { noteId: current.id, title: current.title, content: view ? view.state.doc.toString() : current.content };
  };

  const saver = createNoteSaver({
    snapshot,
    delayMs: options.delayMs,
    onSaveError: setSaveError,
    write: async (snap) => {
      const saved = await options.provider().updateNote(snap.noteId, { content: snap.content });
      settleDraft(snap);
      if (note()?.id === saved.id) setNote(saved);
      options.onSaved(saved.id, saved.wordCount);
    },
  });

  guardUnsavedWork(() => {
    if (saver.hasUnwritten()) {
      const snap = snapshot();
      if (snap) stashDraft(snap);
      void saver.flush();
    }
    return saver.idle();
  });

  const proseMode = () => options.proseMode?.() ?? true;
  const setText = (text: string) => {
    if (!view) return;
    loadDocument(view, text);
    // A loaded document starts from the editor's first configuration.
    setProseMode(view, proseMode());
  };

  return {
    note,
    wordCount,
    hasFocus,
    saveError,
    mount(parent) {
      view = createEditor({
        parent,
        content: note()?.content ?? "",
        extensions: journalExtensions(proseMode()),
        openLink: openExternalUrl,
        onChange: (text, update) => {
          setWordCount(countWords(text));
          if (!isDocumentLoad(update)) saver.changed();
        },
      });
      view.contentDOM.addEventListener("focus", () => setHasFocus(true));
      view.contentDOM.addEventListener("blur", () => setHasFocus(false));
    },
    setProseMode(on) {
      if (view) setProseMode(view, on);
    },
    leave() {
      // The snapshot is taken now, while the note and text are still the day's being left.
      void saver.flush();
      setNote(null);
      setWordCount(0);
      setText("");
    },
    show(next) {
      void saver.flush();
      if (!next) {
        setNote(null);
        setWordCount(0);
        setText("");
        return;
      }
      // Text a closed page could not write is put back, and written now.
      const draft = takeDraft(next);
      const content = draft ? draft.content : next.content;
      setNote(next);
      setWordCount(draft ? countWords(content) : next.wordCount);
      setText(content);
      if (draft) void saver.saveNow();
    },
    dispose() {
      void saver.flush();
      saver.dispose();
      view?.destroy();
      view = undefined;
    },
  };
}
