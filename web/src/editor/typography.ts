// Smart quotes, dashes, ellipses and arrows while the user types, and bracket
// pairing. Never inside code, never on pasted text.
import { syntaxTree } from "@codemirror/language";
import { EditorSelection, Prec, type EditorState, type Extension, type Transaction } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { isTableLine } from "./table-model";

/** A typed sequence and what replaces it; `lookback` characters before the caret are compared. */
export interface TypographyRule {
  pattern: string;
  replace: string;
  lookback: number;
}

/** The replacements, tried in this order. */
export const TYPOGRAPHY_RULES: readonly TypographyRule[] = [
  { pattern: "--", replace: "\u2014", lookback: 2 },
  { pattern: "...", replace: "\u2026", lookback: 3 },
  { pattern: "->", replace: "\u2192", lookback: 2 },
  { pattern: "<-", replace: "\u2190", lookback: 2 },
  { pattern: "=>", replace: "\u21d2", lookback: 2 },
];

/** Opening brackets and their closing partners. */
export const BRACKET_PAIRS: Readonly<Record<string, string>> = { "(": ")", "[": "]", "{": "}" };
const CLOSING = new Set(Object.values(BRACKET_PAIRS));

// A table separator row ("| --- |") is made of these alone; dashes there stay dashes.
const SEPARATOR_CHARS_RE = /^[\s|:-]*$/;

/** True when `pos` is in code: on a fence line, inside a fenced block, or after an odd number of backticks on its line. */
export function inCode(state: EditorState, pos: number): boolean {
  const line = state.doc.lineAt(pos);
  if (line.text.trimStart().startsWith("```")) return true;
  for (let node: ReturnType<typeof syntaxTree>["topNode"] | null = syntaxTree(state).resolveInner(pos, -1); node; node = node.parent) {
    if (node.name === "FencedCode") return true;
  }
  const before = line.text.slice(0, pos - line.from);
  return (before.match(/`/g)?.length ?? 0) % 2 === 1;
}

/** The characters that can complete a replacement: the quotes and the last of each sequence. */
const REPLACEMENT_ENDS = new Set(['"', "'", ...TYPOGRAPHY_RULES.map((r) => r.pattern[r.pattern.length - 1])]);

type CharKind = "start" | "space" | "word" | "punct";

function kindBefore(state: EditorState, p: number): CharKind {
  if (p === 0) return "start";
  const ch = state.doc.sliceString(p - 1, p);
  if (/\s/.test(ch)) return "space";
  if (/[\p{L}\p{N}_]/u.test(ch)) return "word";
  return "punct";
}

/** A replacement of typed text: the range in the document after the typing, and what goes there. */
export interface TypedReplacement {
  from: number;
  to: number;
  expect: string;
  insert: string;
}

/** What the one character typed at `p` (in `state`, after the typing) turns into, if anything. */
export function typedReplacement(state: EditorState, p: number): TypedReplacement | null {
  const end = p + 1;
  const ch = state.doc.sliceString(p, end);
  // Most keys end no sequence: the syntax tree is not asked about them.
  if (!REPLACEMENT_ENDS.has(ch)) return null;
  if (inCode(state, end)) return null;
  if (ch === '"' || ch === "'") {
    const afterWord = kindBefore(state, p) === "word";
    const insert = ch === '"' ? (afterWord ? "\u201d" : "\u201c") : afterWord ? "\u2019" : "\u2018";
    return { from: p, to: end, expect: ch, insert };
  }
  for (const rule of TYPOGRAPHY_RULES) {
    const from = Math.max(0, end - rule.lookback);
    if (state.doc.sliceString(from, end) !== rule.pattern) continue;
    if (rule.pattern === "--") {
      const line = state.doc.lineAt(p);
      if (isTableLine(line.text) && SEPARATOR_CHARS_RE.test(line.text)) return null;
    }
    return { from, to: end, expect: rule.pattern, insert: rule.replace };
  }
  return null;
}

function isTyping(tr: Transaction): boolean {
  return tr.isUserEvent("input.type");
}

class TypographyRules {
  constructor(private readonly view: EditorView) {}

  update(u: ViewUpdate) {
    if (!u.docChanged) return;
    const found: TypedReplacement[] = [];
    u.transactions.forEach((tr, i) => {
      if (!tr.docChanged || !isTyping(tr)) return;
      tr.changes.iterChanges((_fa, _ta, fromB, _tb, inserted) => {
        if (inserted.length !== 1) return;
        const r = typedReplacement(tr.state, fromB);
        if (!r) return;
        // Later transactions of the same update may have moved the text.
        let { from, to } = r;
        for (const later of u.transactions.slice(i + 1)) {
          from = later.changes.mapPos(from, 1);
          to = later.changes.mapPos(to, -1);
        }
        found.push({ ...r, from, to });
      });
    });
    if (found.length) this.scheduleReplace(found);
  }

  /**
   * Applies the replacements in a transaction of their own once the typing's
   * transaction is done, so that undo gives the typed characters back; text
   * changed in between is left alone.
   */
  scheduleReplace(replacements: TypedReplacement[]) {
    const doc = this.view.state.doc;
    queueMicrotask(() => {
      const { state } = this.view;
      if (state.doc !== doc) return;
      const changes = replacements.filter((r) => state.doc.sliceString(r.from, r.to) === r.expect);
      if (!changes.length) return;
      this.view.dispatch({
        changes: changes.map(({ from, to, insert }) => ({ from, to, insert })),
        annotations: isolateHistory.of("full"),
        userEvent: "input.typography",
      });
    });
  }
}

/** Turns typed quotes and character pairs into their typographic forms. */
export const typographyRules = ViewPlugin.fromClass(TypographyRules);

function pairKey(event: KeyboardEvent, view: EditorView): boolean {
  if (event.metaKey || event.ctrlKey || event.altKey || event.isComposing) return false;
  const { state } = view;
  if (state.readOnly) return false;
  const sel = state.selection.main;
  if (state.selection.ranges.length > 1 || !sel.empty) return false;
  const at = sel.head;
  const next = state.doc.sliceString(at, at + 1);
  const key = event.key;
  if (key in BRACKET_PAIRS) {
    if (inCode(state, at)) return false;
    view.dispatch({
      changes: { from: at, insert: key + BRACKET_PAIRS[key] },
      selection: EditorSelection.cursor(at + 1),
      scrollIntoView: true,
      userEvent: "input.type",
    });
    return true;
  }
  if (CLOSING.has(key) && next === key) {
    if (inCode(state, at)) return false;
    view.dispatch({ selection: EditorSelection.cursor(at + 1), scrollIntoView: true, userEvent: "select" });
    return true;
  }
  if (key === "Backspace" && at > 0) {
    const prev = state.doc.sliceString(at - 1, at);
    if (BRACKET_PAIRS[prev] !== next || !next || inCode(state, at)) return false;
    view.dispatch({ changes: { from: at - 1, to: at + 1 }, scrollIntoView: true, userEvent: "delete.backward" });
    return true;
  }
  return false;
}

/**
 * Types brackets in pairs, steps over a typed closing bracket, and deletes an
 * empty pair at once; ahead of the keymaps, whose Backspace would take one.
 */
export const bracketPairing: Extension = Prec.high(EditorView.domEventHandlers({
  keydown(event, view) {
    if (!pairKey(event, view)) return false;
    event.preventDefault();
    return true;
  },
}));

/** Smart typography and bracket pairing for an editor. */
export function smartTypography(): Extension[] {
  return [typographyRules, bracketPairing];
}
