import type { EditorView } from "@codemirror/view";
import { useLocation, useNavigate, useParams } from "@solidjs/router";
import ArrowLeft from "lucide-solid/icons/arrow-left";
import LayoutTemplate from "lucide-solid/icons/layout-template";
import Link from "lucide-solid/icons/link";
import Maximize from "lucide-solid/icons/maximize";
import Minimize from "lucide-solid/icons/minimize";
import Trash2 from "lucide-solid/icons/trash";
import TypeIcon from "lucide-solid/icons/type";
import { createEffect, createSignal, on, onCleanup, onMount, Show, type Component } from "solid-js";
import { CopyRefusedNotice, SaveError } from "../../components/save-error/SaveError";
import { guardUnsavedWork } from "../../host/close-guard";
import { sendEvent } from "../../core/events";
import type { Note } from "../../core/records";
import { loadSettings, onSettingsChanged, type AppSettings } from "../../core/settings";
import { useStore } from "../../core/store-context";
import { isDocumentLoad, loadDocument } from "../../editor/create-editor";
import { applyEditorSettings } from "../../editor/editor-fonts";
import { typewriterCompartment, typewriterScrolling } from "../../editor/typewriter";
import { setProseMode } from "../../editor/live-preview";
import { BacklinksPanel } from "./note-page/BacklinksPanel";
import { FormatBar } from "./note-page/FormatBar";
import { syncLinks } from "./note-page/link-sync";
import { createNoteEditor } from "./note-page/note-editor";
import { createNoteSaver, type SaveSnapshot } from "../../editor/note-saver";
import { backlinkLabel, backlinksTo, countsLabel, findByTitle, wordCountDelta, type Backlink } from "./note-page/note-text";
import { countWords } from "../../core/text-measures";
import { TemplatePopover } from "./note-page/TemplatePopover";
import { TitleField } from "./note-page/TitleField";
import { settleDraft } from "../../editor/unsaved-drafts";
import { createNoteVersions, restoreDraft, type RestoredDraft } from "../../editor/versioned-save";
import { followText, followTouchesSelection } from "../../editor/follow-text";
import { onConflictCopy } from "../../core/conflict-copies";
import { ConflictNotice, type ShownConflict } from "../../components/conflict-notice/ConflictNotice";
import { reportFailure } from "../../core/report-failure";
import { announce } from "../../components/announce/announce";

/** How many recently updated notes are read for the backlinks. */
const BACKLINK_SCAN_LIMIT = 500;
/** How many search results a clicked wiki link looks through. */
const WIKI_SEARCH_LIMIT = 10;
/** Room kept between the caret's line and the format bar floating over the editor. */
const CARET_CLEARANCE_PX = 12;

/** The note page of the route `/notes/:id`: one note in the full editor, saving itself. */
const NotePage: Component = () => {
  const params = useParams<{ id: string }>();
  const navigate = useNavigate();
  const location = useLocation<{ selectTitle?: boolean } | undefined>();
  const store = useStore();

  const [note, setNote] = createSignal<Note | null>(null);
  const [title, setTitle] = createSignal("");
  const [wordCount, setWordCount] = createSignal(0);
  const [view, setView] = createSignal<EditorView>();
  const [focusMode, setFocusMode] = createSignal(false);
  const [typewriter, setTypewriter] = createSignal(false);
  const [backlinks, setBacklinks] = createSignal<Backlink[]>([]);
  const [showBacklinks, setShowBacklinks] = createSignal(false);
  const [settings, setSettings] = createSignal<AppSettings>(loadSettings());
  const [inTable, setInTable] = createSignal(false);
  let container!: HTMLDivElement;
  let formatBar: HTMLDivElement | undefined;
  let titleField: HTMLTextAreaElement | undefined;

  const snapshot = (): SaveSnapshot | null => {
    const current = note();
    if (!current) return null;
    const v = view();
    const base = versions.baseOf(current.id);
    return { noteId: current.id, title: title(), content: v ? v.state.doc.toString() : current.content, basedOn: base?.updatedAt.getTime(), base };
  };

  const [saveError, setSaveError] = createSignal<unknown>(null);
  const [conflict, setConflict] = createSignal<ShownConflict | null>(null);
  const [copyRefused, setCopyRefused] = createSignal(false);
  const saver = createNoteSaver({
    snapshot,
    onSaveError: setSaveError,
    keepCopy: (snap) => versions.stash(snap, true),
    onCopyRefused: setCopyRefused,
    write: async (snap) => {
      const saved = await versions.write(snap);
      settleDraft(snap);
      if (note()?.id === saved.id) setNote(saved);
      await syncLinks(store.provider(), snap.noteId, saved.content);
    },
  });
  // Saves name the version they were typed on; another page's save of the note is followed.
  const versions = createNoteVersions(
    () => store.provider(),
    {
      shownId: () => note()?.id ?? null,
      text: () => view()?.state.doc.toString() ?? note()?.content ?? "",
      title,
      hasUnwritten: () => saver.hasUnwritten(),
      show: (stored, text, shownTitle) => {
        setNote(stored);
        setTitle(shownTitle);
        const v = view();
        if (v) followText(v, text);
        setWordCount(countWords(text));
      },
      wouldTouchSelection: (text) => {
        const v = view();
        return v ? followTouchesSelection(v.state, text) : false;
      },
      changed: () => saver.changed(),
      keptAsCopy: (copy) => setConflict({ copyId: copy.id, copyTitle: copy.title, mine: true }),
    },
    true,
  );
  // eslint-disable-next-line solid/reactivity -- a channel's message handler, read when a message comes
  const stopConflicts = onConflictCopy((c) => {
    // A notice of this page's own text in a copy stays: it says where the user's words went.
    if (c.noteId === note()?.id && !conflict()?.mine) setConflict({ copyId: c.copyId, copyTitle: c.copyTitle, mine: false });
  });

  // Loading: when the store is ready and whenever the route names another note.
  let loadSeq = 0;
  createEffect(
    on([store.ready, () => params.id], ([ready, id]) => {
      if (!ready || !id) return;
      const seq = ++loadSeq;
      // The note being left keeps what was typed into it.
      void saver.flush();
      void (async () => {
        let found: Note | null;
        try {
          found = await store.provider().getNote(id);
        } catch (error) {
          reportFailure("Opening the note", error);
          return;
        }
        if (seq !== loadSeq) return;
        if (!found) {
          navigate("/notes");
          return;
        }
        void saver.flush();
        let restored: RestoredDraft;
        try {
          restored = await restoreDraft(store.provider(), found);
        } catch (error) {
          reportFailure("Keeping the unsaved text of the note", error);
          return;
        }
        if (seq !== loadSeq) return;
        const { draft, copy } = restored;
        const content = draft ? draft.content : found.content;
        versions.remember(found);
        setConflict(copy ? { copyId: copy.id, copyTitle: copy.title, mine: true } : null);
        setNote(found);
        setTitle(draft ? draft.title : found.title);
        setWordCount(draft ? countWords(content) : found.wordCount);
        const v = view();
        if (v) {
          loadDocument(v, content);
          // The fresh state starts with typewriter scrolling off.
          if (typewriter()) v.dispatch({ effects: typewriterCompartment.reconfigure(typewriterScrolling()) });
          setProseMode(v, settings().proseMode);
        }
        // Text a closed page could not write is written now.
        if (draft) void saver.saveNow();
        // A note just made: typing names it instead of landing in the text.
        if (location.state?.selectTitle && titleField) {
          titleField.focus();
          titleField.select();
          // Once only: Back to this entry later must not take the named title again.
          window.history.replaceState({ ...window.history.state, selectTitle: false }, "");
        }
      })();
    }),
  );

  let backlinkSeq = 0;
  createEffect(
    on(note, (current) => {
      const seq = ++backlinkSeq;
      if (!store.ready() || !current) return;
      if (!current.title) {
        setBacklinks([]);
        return;
      }
      store
        .provider()
        .getNotes({ limit: BACKLINK_SCAN_LIMIT })
        .then((notes) => {
          if (seq === backlinkSeq) setBacklinks(backlinksTo(current, notes));
        })
        .catch((error: unknown) => reportFailure("Finding the backlinks", error, { notice: false }));
    }),
  );

  const openWikiLink = async (linkTitle: string) => {
    if (!store.ready()) return;
    void saver.flush();
    try {
      const provider = store.provider();
      const found = findByTitle(await provider.getNotes({ search: linkTitle, limit: WIKI_SEARCH_LIMIT }), linkTitle);
      const target = found ?? (await provider.createNote({ title: linkTitle, format: "markdown" }));
      navigate(`/notes/${target.id}`);
    } catch (error) {
      reportFailure("Opening the linked note", error);
    }
  };

  const toggleFocusMode = () => {
    const active = !focusMode();
    setFocusMode(active);
    sendEvent("qm:focus-mode", { active });
  };

  const toggleTypewriter = () => {
    const on = !typewriter();
    setTypewriter(on);
    view()?.dispatch({ effects: typewriterCompartment.reconfigure(on ? typewriterScrolling() : []) });
  };

  const moveToTrash = async () => {
    const current = note();
    if (!current || !store.ready()) return;
    // Written first and waited for, so that no save can bring the note back.
    await saver.flush();
    try {
      await store.provider().updateNote(current.id, { archived: true });
      announce(`${current.title || "Untitled"} moved to the Trash`);
      navigate("/notes");
    } catch (error) {
      // Stays open; the user can try again.
      reportFailure("Moving the note to the Trash", error);
    }
  };

  // When the page is hidden, reloaded or closed, or the desktop window closes: everything not
  // yet written is written, with a synchronous copy first for a page that is going away.
  const protectUnsaved = (): Promise<void> => {
    if (saver.hasUnwritten()) {
      const snap = snapshot();
      if (snap) versions.stash(snap);
      void saver.flush();
    }
    return saver.idle();
  };
  guardUnsavedWork(protectUnsaved);

  const onKeyDown = (e: KeyboardEvent) => {
    if ((e.metaKey || e.ctrlKey) && (e.key === "s" || e.key === "S")) {
      e.preventDefault();
      void saver.saveNow();
    } else if (e.key === "Escape" && focusMode()) {
      toggleFocusMode();
    }
  };
  onSettingsChanged((next) => {
    setSettings(next);
    applyEditorSettings(container, next);
    const v = view();
    if (v) setProseMode(v, next.proseMode);
  });

  // The format bar floats over the editor's bottom edge; a caret scrolled into view keeps a
  // little room above it as well.
  const formatBarOverlap = (editor: EditorView): number => {
    if (!formatBar) return 0;
    const covered = editor.scrollDOM.getBoundingClientRect().bottom - formatBar.getBoundingClientRect().top;
    return covered > 0 ? covered + CARET_CLEARANCE_PX : 0;
  };

  onMount(() => {
    applyEditorSettings(container, settings());
    window.addEventListener("keydown", onKeyDown);

    const editor = createNoteEditor({
      parent: container,
      content: note()?.content ?? "",
      // Loading a note gives the editor a fresh state and sends no change: only edits arrive here.
      onDocChange: (update) => {
        setWordCount((n) => n + wordCountDelta(update));
        if (!isDocumentLoad(update)) saver.changed();
      },
      onLinkClick: (t) => void openWikiLink(t),
      onInTableChange: setInTable,
      onSelectionSet: () => versions.selectionMoved(),
      proseMode: settings().proseMode,
      coveredBelow: formatBarOverlap,
    });
    setView(editor);
  });

  onCleanup(() => {
    window.removeEventListener("keydown", onKeyDown);
    // A pending save is written, not dropped; the text is taken before the editor goes.
    void saver.flush();
    saver.dispose();
    versions.dispose();
    stopConflicts();
    view()?.destroy();
    if (focusMode()) sendEvent("qm:focus-mode", { active: false });
  });

  const lastSaved = () => note()?.updatedAt.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" }) ?? "";
  const columnWidth = () => `min(${settings().contentWidth ?? 75}%, 960px)`;
  const headerButton = "flex h-8 w-8 items-center justify-center rounded-md text-qm-fg-muted hover:bg-qm-accent-subtle hover:text-qm-fg-primary";

  return (
    <div class="flex h-full flex-col" data-testid="note-page">
      <header class="editor-header flex h-12 shrink-0 items-center gap-2 border-b border-qm-border-subtle px-3">
        <button type="button" class={headerButton} title="Back to notes" aria-label="Back to notes" onClick={() => navigate("/notes")}>
          <ArrowLeft size={16} />
        </button>
        <Show when={note()}>
          <span class="min-w-0 truncate text-sm text-qm-fg-muted">{title() || "Untitled"}</span>
        </Show>
        <span class="flex-1" />
        <Show when={settings().showWordCount}>
          <span class="whitespace-nowrap text-xs text-qm-fg-muted" data-testid="note-counts">
            {countsLabel(wordCount())}
          </span>
        </Show>
        <button
          type="button"
          class={headerButton}
          classList={{ "bg-qm-accent-subtle": typewriter() }}
          title={typewriter() ? "Exit typewriter mode" : "Typewriter mode"}
          aria-label={typewriter() ? "Exit typewriter mode" : "Typewriter mode"}
          aria-pressed={typewriter()}
          onClick={toggleTypewriter}
        >
          <TypeIcon size={16} />
        </button>
        <button
          type="button"
          class={headerButton}
          classList={{ "bg-qm-accent-subtle": focusMode() }}
          title={focusMode() ? "Exit focus mode (Esc)" : "Focus mode"}
          aria-label={focusMode() ? "Exit focus mode (Esc)" : "Focus mode"}
          aria-pressed={focusMode()}
          onClick={toggleFocusMode}
        >
          <Show when={focusMode()} fallback={<Maximize size={16} />}>
            <Minimize size={16} />
          </Show>
        </button>
        <TemplatePopover
          buttonClass={headerButton}
          icon={<LayoutTemplate size={16} />}
          note={note}
          title={title}
          currentText={() => view()?.state.doc.toString() ?? note()?.content ?? ""}
          save={(input) => store.provider().createNoteTemplate(input)}
        />
        <button type="button" class={headerButton} title="Move to trash" aria-label="Move to trash" onClick={() => void moveToTrash()}>
          <Trash2 size={16} />
        </button>
      </header>
      <SaveError error={saveError()} copyKept={!copyRefused()} />
      <CopyRefusedNotice refused={copyRefused() && !saveError()} />
      <ConflictNotice conflict={conflict()} onOpen={(id) => navigate(`/notes/${id}`)} onDismiss={() => setConflict(null)} />

      <div class="editor-title-area px-6 pt-6">
        {/* The text column's own box: the same width and inner padding as the editor's lines. */}
        <div class="editor-title-wrapper mx-auto" style={{ width: columnWidth() }}>
          <TitleField
            ref={(el) => (titleField = el)}
            value={title()}
            onInput={(value) => {
              setTitle(value);
              saver.changed();
            }}
            onEnter={() => view()?.focus()}
          />
        </div>
      </div>

      <div class="flex min-h-0 flex-1">
        <div ref={container} class="editor-container min-w-0 flex-1 overflow-auto px-6 py-4" data-testid="editor-container" />
        <Show when={showBacklinks()}>
          <BacklinksPanel backlinks={backlinks()} onClose={() => setShowBacklinks(false)} onOpen={(id) => navigate(`/notes/${id}`)} />
        </Show>
      </div>

      <FormatBar view={view} inTable={inTable} ref={(el) => (formatBar = el)} />

      <footer class="editor-status-bar flex h-8 shrink-0 items-center justify-between border-t border-qm-border-subtle px-4 text-xs text-qm-fg-muted">
        <span role="status" data-testid="last-saved">{note() ? `Last saved: ${lastSaved()}` : ""}</span>
        <button
          type="button"
          class="flex items-center gap-1 hover:text-qm-fg-primary"
          classList={{ "text-qm-accent": showBacklinks() }}
          onClick={() => setShowBacklinks(!showBacklinks())}
        >
          <Link size={12} />
          {backlinkLabel(backlinks().length)}
        </button>
      </footer>
    </div>
  );
};

export default NotePage;
