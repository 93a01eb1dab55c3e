import { Tag, styleTags, tags } from "@lezer/highlight";
import type { MarkdownConfig } from "@lezer/markdown";

/**
 * The highlight tag of list markers ("-", "1."). The stock grammar tags them
 * as plain Markdown marks and gives the whole list the list tag, so a style
 * for list markers alone needs a tag of its own.
 */
export const listMarkTag = Tag.define(tags.processingInstruction);

/** Parser extension that gives list markers `listMarkTag`. */
export const listMarkHighlighting: MarkdownConfig = {
  props: [styleTags({ ListMark: listMarkTag })],
};
