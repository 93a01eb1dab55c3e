// Grammars for fenced code, parsed only where the reader can see them. A
// nested grammar makes every re-parse of the note carry each fence's inner
// tree along; in a long note with hundreds of fences that cost about 5 ms a
// keystroke at 512 KB. A fence away from the view gets an empty inner tree
// and is marked skipped, so the editor parses it for real once it scrolls near.
import { Parser, Tree, NodeType, type Input, type PartialParse, type TreeFragment } from "@lezer/common";
import { Language, LanguageDescription, ParseContext, defineLanguageFacet } from "@codemirror/language";

/**
 * How far, in characters, a fence may lie outside the editor's viewport and
 * still be parsed at once: enough that a short scroll finds it highlighted.
 */
export const CODE_PARSE_MARGIN = 2000;

/** True when `from`..`to` lies within `CODE_PARSE_MARGIN` of `viewport`. */
export function nearViewport(viewport: { from: number; to: number }, from: number, to: number): boolean {
  return to >= viewport.from - CODE_PARSE_MARGIN && from <= viewport.to + CODE_PARSE_MARGIN;
}

/** The inner tree of a fence left for later: empty, and finished at once. */
class DeferredParse implements PartialParse {
  parsedPos: number;
  readonly stoppedAt = null;
  constructor(
    from: number,
    private readonly to: number,
  ) {
    this.parsedPos = from;
  }
  advance(): Tree {
    const length = this.to - this.parsedPos;
    this.parsedPos = this.to;
    return new Tree(NodeType.none, [], [], length);
  }
  stopAt() {}
}

type Skipped = { from: number; to: number }[];
const skippedKeys = new WeakMap<Skipped, { keys: Set<string>; length: number; last: Skipped[number] | undefined }>();

/**
 * Asks the editor to parse `from`..`to` again once it comes into view, unless
 * it already asked. Every restart of an unfinished parse comes past the same
 * far fences again, and the editor keeps each request, mapping all of them
 * through every later change: a 1 MB note gathered tens of thousands.
 */
export function skipOnce(cx: ParseContext, from: number, to: number): void {
  // The requests are the context's own list; each transaction copies it anew.
  const list = (cx as unknown as { skipped?: Skipped }).skipped;
  if (!Array.isArray(list)) {
    cx.skipUntilInView(from, to);
    return;
  }
  // The list also loses the ranges that come into view, and others may add to
  // it: the keys are known only while its length and last entry are as left.
  let known = skippedKeys.get(list);
  if (!known || known.length !== list.length || known.last !== list[list.length - 1]) {
    known = { keys: new Set(list.map((r) => `${r.from}:${r.to}`)), length: list.length, last: list[list.length - 1] };
    skippedKeys.set(list, known);
  }
  const key = `${from}:${to}`;
  if (known.keys.has(key)) return;
  cx.skipUntilInView(from, to);
  known.keys.add(key);
  known.length = list.length;
  known.last = list[list.length - 1];
}

/** Parses a fence's code with its grammar when the fence is near the view, and defers it otherwise. */
class InViewParser extends Parser {
  constructor(private readonly description: LanguageDescription) {
    super();
  }

  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    const from = ranges[0].from;
    const to = ranges[ranges.length - 1].to;
    const cx = ParseContext.get();
    if (cx && !nearViewport(cx.viewport, from, to)) {
      skipOnce(cx, from, to);
      return new DeferredParse(from, to);
    }
    const support = this.description.support;
    // A grammar not loaded yet: skip the fence now and parse again once it has loaded.
    const parser = support ? support.language.parser : ParseContext.getSkippingParser(this.description.load());
    return parser.createParse(input, fragments, ranges);
  }
}

/**
 * The `codeLanguages` of the Markdown language: finds a fence's grammar among
 * `descriptions` by its info word, as the stock lookup does, but loads and
 * runs it only for fences near the view.
 */
export function codeLanguagesInView(descriptions: readonly LanguageDescription[]): (info: string) => Language | null {
  const facet = defineLanguageFacet();
  // One language per grammar: the mixed parse finds a fence's earlier inner tree by its parser.
  const byDescription = new Map<LanguageDescription, Language>();
  return (info) => {
    const found = LanguageDescription.matchLanguageName(descriptions, info, true);
    if (!found) return null;
    let lang = byDescription.get(found);
    if (!lang) byDescription.set(found, (lang = new Language(facet, new InViewParser(found), [], found.name)));
    return lang;
  };
}
