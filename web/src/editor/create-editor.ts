import { history, defaultKeymap, historyKeymap } from "@codemirror/commands";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { languages } from "@codemirror/language-data";
import { highlightSelectionMatches, searchKeymap } from "@codemirror/search";
import { Annotation, EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, type ViewUpdate } from "@codemirror/view";
import { codeLanguagesInView } from "./code-languages";
import { markdownFormatKeymap } from "./format-commands";
import { linkOpener, type LinkOpener } from "./links";
import { listMarkHighlighting } from "./markdown-tags";
import { longParagraphs } from "./long-paragraphs";
import { plainTypedSpaces } from "./typed-spaces";

/** Options of `createEditor`. */
export interface EditorOptions {
  /** The element the editor mounts in. */
  parent: HTMLElement;
  /** The initial text. */
  content?: string;
  /** Called with the whole text after every transaction that changed the document. */
  onChange?: (text: string, update: ViewUpdate) => void;
  /** Further extensions, installed after the base in this order. */
  extensions?: Extension[];
  /** When true, typing and editing commands change nothing. */
  readOnly?: boolean;
  /** Opens the address of a clicked link; without it link clicks are left to the browser. */
  openLink?: LinkOpener;
  /** What a screen reader calls the text box ("Journal entry"). */
  label?: string;
}

/**
 * Marks a transaction that puts stored text into an editor rather than
 * editing it. `loadDocument` itself sends no transaction (it gives the editor
 * a fresh state); a page that puts text in by a transaction of its own tags
 * it with this so its change listener can tell.
 */
export const documentLoad = Annotation.define<boolean>();

/** True when the update came from a transaction tagged with `documentLoad`. */
export function isDocumentLoad(update: ViewUpdate): boolean {
  return update.transactions.some((tr) => tr.annotation(documentLoad) === true);
}

// What each editor was built from, so that loading a note can build a fresh state.
const configs = new WeakMap<EditorView, Extension[]>();

/**
 * Replaces the whole text with a stored note's text. This is not an edit:
 * the editor gets a fresh state, so undo can never empty the note or bring
 * back another note's text, and no `onChange` is sent. Reconfigurable slots
 * start from their initial contents again. A fresh state is also much
 * cheaper for a long note than one change that replaces everything.
 */
export function loadDocument(view: EditorView, text: string): void {
  const current = view.state.doc;
  if (current.length === text.length && current.toString() === text) return;
  const extensions = configs.get(view);
  if (!extensions) throw new RangeError("loadDocument needs an editor made by createEditor");
  const hadFocus = view.hasFocus;
  view.setState(EditorState.create({ doc: text, extensions }));
  if (hadFocus) view.focus();
}

// Shared by every editor, so a grammar loads once and old inner trees stay reusable.
const fenceLanguages = codeLanguagesInView(languages);

/** The Markdown editor factory behind every editor of the product. */
export function createEditor(options: EditorOptions): EditorView {
  const { parent, content = "", onChange, extensions = [], readOnly = false, openLink, label } = options;
  const base: Extension[] = [
    history(),
    keymap.of([...markdownFormatKeymap, ...defaultKeymap, ...historyKeymap, ...searchKeymap]),
    markdown({
      base: markdownLanguage,
      codeLanguages: fenceLanguages,
      extensions: [listMarkHighlighting, longParagraphs],
    }),
    highlightSelectionMatches(),
    EditorView.updateListener.of((update) => {
      if (update.docChanged && onChange) onChange(update.state.doc.toString(), update);
    }),
    EditorView.lineWrapping,
    plainTypedSpaces,
    ...extensions,
  ];
  if (readOnly) base.push(EditorState.readOnly.of(true));
  if (openLink) base.push(linkOpener.of(openLink));
  if (label) base.push(EditorView.contentAttributes.of({ "aria-label": label }));
  const view = new EditorView({ state: EditorState.create({ doc: content, extensions: base }), parent });
  configs.set(view, base);
  return view;
}
