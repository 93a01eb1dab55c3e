// Today's one-line quick add: tag words out of the text, then the tags they
// name, found or created.
import { TAG_PALETTE } from "../../components/tags/tag-colors";
import type { DataProvider } from "../../core/provider";
import type { Tag } from "../../core/records";

/** The colours Today's quick add gives new tags in turn: the first five of the palette. */
export const QUICK_ADD_TAG_COLORS: readonly string[] = Object.freeze(TAG_PALETTE.slice(0, 5));

// "#" and a run of letters, digits and "_" (any script's letters, so #café is one word).
const TAG_WORD = /#([\p{L}\p{M}\p{N}_]+)/gu;

/** What a quick-add text asks for: the task's title and its tag words in order. */
export interface ParsedQuickAdd {
  title: string;
  tagWords: string[];
}

/**
 * Splits a quick-add text. The title is the text without its tag words, trimmed; a text of
 * tag words alone keeps itself whole as the title. Null for a text that is empty once trimmed.
 */
export function parseQuickAdd(text: string): ParsedQuickAdd | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const tagWords = [...trimmed.matchAll(TAG_WORD)].map((m) => m[1]);
  const rest = trimmed.replace(TAG_WORD, "").trim();
  return { title: rest || trimmed, tagWords };
}

/**
 * The tag ids for the tag words: the first tag of that name ignoring case, else a tag created
 * with the word as typed and the next quick-add colour. A word repeated in the text, in any
 * case, names its tag once. Creations run one after another so a later word finds an earlier one's tag.
 */
export async function resolveQuickAddTags(provider: DataProvider, words: readonly string[]): Promise<string[]> {
  if (words.length === 0) return [];
  const tags: Tag[] = await provider.getTags();
  const ids: string[] = [];
  for (const word of words) {
    const wanted = word.toLowerCase();
    let tag = tags.find((t) => typeof t.name === "string" && t.name.toLowerCase() === wanted);
    if (!tag) {
      tag = await provider.createTag(word, QUICK_ADD_TAG_COLORS[tags.length % QUICK_ADD_TAG_COLORS.length]);
      tags.push(tag);
    }
    if (!ids.includes(tag.id)) ids.push(tag.id);
  }
  return ids;
}
