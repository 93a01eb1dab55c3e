// One-line task capture shared by Today and the task list: tag words out of
// the text (each caller's dialect), and the tags they name, found or created.
import type { DataProvider } from "./provider";
import type { Tag } from "./records";

/** How a caller's quick add reads a line. */
export interface QuickAddDialect {
  /** "#" and the tag word (captured); global, so every match is taken. */
  tagPattern: RegExp;
  /** A text of tag words alone: titled with the whole text, or nothing to add. */
  tagsAlone: "whole-text" | "nothing";
  /** Runs of white space left in the title become one space. */
  collapseSpaces: boolean;
}

// Letters and digits of any script, so #café is one word.
const WORD_CHARS = String.raw`\p{L}\p{M}\p{N}_`;

/** Today's quick add: words of letters, digits and "_"; a line of tags alone is its own title. */
export const TODAY_QUICK_ADD: QuickAddDialect = Object.freeze({
  tagPattern: new RegExp(`#([${WORD_CHARS}]+)`, "gu"),
  tagsAlone: "whole-text",
  collapseSpaces: false,
});

/** The task list's quick add: hyphens belong to the word; a line of tags alone adds nothing. */
export const TASK_LIST_QUICK_ADD: QuickAddDialect = Object.freeze({
  tagPattern: new RegExp(`#([${WORD_CHARS}-]+)`, "gu"),
  tagsAlone: "nothing",
  collapseSpaces: true,
});

/** What a quick-add line asks for: the task's title and its tag names in order of appearance. */
export interface ParsedQuickAdd {
  title: string;
  tagNames: string[];
}

/** Splits a quick-add line by `dialect`; null when it asks for no task (empty once trimmed, or tags alone). */
export function parseQuickAdd(text: string, dialect: QuickAddDialect): ParsedQuickAdd | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const tagNames = [...trimmed.matchAll(dialect.tagPattern)].map((m) => m[1]);
  let title = trimmed.replace(dialect.tagPattern, "");
  if (dialect.collapseSpaces) title = title.replace(/\s+/g, " ");
  title = title.trim();
  if (!title) {
    if (dialect.tagsAlone === "nothing") return null;
    title = trimmed;
  }
  return { title, tagNames };
}

/** The first tag named `name` ignoring case. */
export function findTagByName(tags: readonly Tag[], name: string): Tag | undefined {
  const wanted = name.toLowerCase();
  return tags.find((t) => typeof t.name === "string" && t.name.toLowerCase() === wanted);
}

/**
 * The tag named `name` ignoring case among `tags`, else a new one with the name as typed and the
 * colour at (number of `tags` modulo the palette's length). `created` tells which happened.
 */
export async function findOrCreateTag(
  provider: DataProvider,
  tags: readonly Tag[],
  name: string,
  palette: readonly string[],
): Promise<{ tag: Tag; created: boolean }> {
  const found = findTagByName(tags, name);
  if (found) return { tag: found, created: false };
  const tag = await provider.createTag(name, palette[tags.length % palette.length]);
  return { tag, created: true };
}

/** Ids in order with repeats left out: a tag named twice in one line is carried once. */
export function uniqueIds(ids: readonly string[]): string[] {
  return [...new Set(ids)];
}
