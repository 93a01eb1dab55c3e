// Today's one-line quick add: its tag colours and the tags its words name.
import { TAG_PALETTE } from "../../components/tags/tag-colors";
import type { DataProvider } from "../../core/provider";
import { findOrCreateTag, uniqueIds } from "../../core/quick-add";
import type { Tag } from "../../core/records";

/** The colours Today's quick add gives new tags in turn: the first five of the palette. */
export const QUICK_ADD_TAG_COLORS: readonly string[] = Object.freeze(TAG_PALETTE.slice(0, 5));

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
    const { tag, created } = await findOrCreateTag(provider, tags, word, QUICK_ADD_TAG_COLORS);
    if (created) tags.push(tag);
    ids.push(tag.id);
  }
  return uniqueIds(ids);
}
