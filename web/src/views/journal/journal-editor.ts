// Today's journal: the loaded note, its editor and its auto-save. Putting a
// stored note into the editor is not an edit (nothing is saved, no activity);
// a pending save is written, never dropped, when the day changes or the view goes.
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { createSignal, type Accessor } from "solid-js";
import { guardUnsavedWork } from "../../host/close-guard";
import type { DataProvider } from "../../core/provider";
import { type Note } from "../../core/records";
import { countWords } from "../../core/text-measures";
import { createEditor, isDocumentLoad, loadDocument } from "../../editor/create-editor";
import { wordCountDelta } from "../../editor/word-count";
import { openExternalUrl } from "../../host/links";
import { autoLinks } from "../../editor/links";
import { livePreview, setProseMode } from "../../editor/live-preview";
import { markdownStyling } from "../../editor/markdown-styling";
import { imagePasteDrop } from "../../editor/image-insert";
import { selectionFormatBar } from "../../editor/selection-bar";
import { tableEditing } from "../../editor/tables";
import { smartTypography } from "../../editor/typography";
import { createNoteSaver, type SaveSnapshot } from "../../editor/note-saver";
import { hasDraft, settleDraft } from "../../editor/unsaved-drafts";
import { createNoteVersions, restoreDraft, type RestoredDraft } from "../../editor/versioned-save";
import { followText, followTouchesSelection } from "../../editor/follow-text";
import { onConflictCopy } from "../../core/conflict-copies";
import { reportFailure } from "../../core/report-failure";
import type { ShownConflict } from "../../components/conflict-notice/ConflictNotice";

/** The journal editor's name for a screen reader. */
export const JOURNAL_EDITOR_LABEL = "Journal entry";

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
  /** True while local storage refuses the copy of unsaved text (saves still go on). */
  copyRefused: Accessor<boolean>;
  /** The conflicted copy made of this day's entry while it is shown, or null. */
  conflict: Accessor<ShownConflict | null>;
  /** Hides the conflict notice. */
  dismissConflict(): void;
  /** Creates the editor in `parent`; call once, when the container exists. */
  mount(parent: HTMLElement): void;
  /** Writes what is pending for the note being left, then shows none until `show`. */
  leave(): void;
  /** Puts a loaded (or created) note, or none, into the editor. */
  show(note: Note | null): void;
  /**
   * Writes what is pending now and waits for every save under way; true once nothing typed is
   * left unwritten, false while the store refuses it (the text stays in the editor).
   */
  writePending(): Promise<boolean>;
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
  const [conflict, setConflict] = createSignal<ShownConflict | null>(null);
  const [copyRefused, setCopyRefused] = createSignal(false);
  let view: EditorView | undefined;

  const snapshot = (): SaveSnapshot | null => {
    const current = note();
    if (!current) return null;
    const base = versions.baseOf(current.id);
    return { noteId: current.id, title: current.title, content: view ? view.state.doc.toString() : current.content, basedOn: base?.updatedAt.getTime(), base };
  };

  const saver = createNoteSaver({
    snapshot,
    delayMs: options.delayMs,
    onSaveError: setSaveError,
    keepCopy: (snap) => versions.stash(snap, true),
    onCopyRefused: setCopyRefused,
    write: async (snap) => {
      const saved = await versions.write(snap);
      settleDraft(snap);
      if (note()?.id === saved.id) setNote(saved);
      options.onSaved(saved.id, saved.wordCount);
    },
  });
  // The entry's title is the day's and is never written here; its copy is an ordinary note.
  const versions = createNoteVersions(
    options.provider,
    {
      shownId: () => note()?.id ?? null,
      text: () => view?.state.doc.toString() ?? note()?.content ?? "",
      title: () => note()?.title ?? "",
      hasUnwritten: () => saver.hasUnwritten(),
      show: (stored, text) => {
        setNote(stored);
        if (view) followText(view, text);
        setWordCount(countWords(text));
      },
      wouldTouchSelection: (text) => (view ? followTouchesSelection(view.state, text) : false),
      changed: () => saver.changed(),
      keptAsCopy: (copy) => setConflict({ copyId: copy.id, copyTitle: copy.title, mine: true }),
    },
    false,
  );
  // eslint-disable-next-line solid/reactivity -- a channel's message handler, read when a message comes
  const stopConflicts = onConflictCopy((c) => {
    // A notice of this page's own text in a copy stays: it says where the user's words went.
    if (c.noteId === note()?.id && !conflict()?.mine) setConflict({ copyId: c.copyId, copyTitle: c.copyTitle, mine: false });
  });
  let showSeq = 0;

  guardUnsavedWork(() => {
    if (saver.hasUnwritten()) {
      const snap = snapshot();
      if (snap) versions.stash(snap);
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
    copyRefused,
    conflict,
    dismissConflict: () => setConflict(null),
    mount(parent) {
      view = createEditor({
        parent,
        content: note()?.content ?? "",
        // Counted from the lines each change touched: a long journal is not read whole per keystroke.
        extensions: [
          ...journalExtensions(proseMode()),
          EditorView.updateListener.of((update) => {
            if (update.selectionSet) versions.selectionMoved();
            if (!update.docChanged) return;
            setWordCount((n) => n + wordCountDelta(update));
            if (!isDocumentLoad(update)) saver.changed();
          }),
        ],
        openLink: openExternalUrl,
        label: JOURNAL_EDITOR_LABEL,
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
      showSeq++;
      setConflict(null);
      setNote(null);
      setWordCount(0);
      setText("");
    },
    show(next) {
      void saver.flush();
      const seq = ++showSeq;
      setConflict(null);
      if (!next) {
        setNote(null);
        setWordCount(0);
        setText("");
        return;
      }
      const put = ({ draft, copy }: RestoredDraft) => {
        if (seq !== showSeq) return;
        const content = draft ? draft.content : next.content;
        versions.remember(next);
        if (copy) setConflict({ copyId: copy.id, copyTitle: copy.title, mine: true });
        setNote(next);
        setWordCount(draft ? countWords(content) : next.wordCount);
        setText(content);
        if (draft) void saver.saveNow();
      };
      // Text a closed page could not write is put back and written now, or kept apart when the entry moved on.
      if (!hasDraft(next.id)) return put({ draft: null, sources: [], copy: null });
      restoreDraft(options.provider(), next).then(put, (error: unknown) => {
        reportFailure("Keeping the unsaved text of the journal", error);
        put({ draft: null, sources: [], copy: null });
      });
    },
    async writePending() {
      await saver.flush();
      await saver.idle();
      return !saver.hasUnwritten();
    },
    dispose() {
      void saver.flush();
      saver.dispose();
      versions.dispose();
      stopConflicts();
      view?.destroy();
      view = undefined;
    },
  };
}
