// New records made from the tag page carry the selected tag; a path that no
// tag names yet (an intermediate level) gets its tag first.
import { nextTagColor } from "../../components/tags/tag-colors";
import type { DataProvider } from "../../core/provider";
import type { Note, Tag, Task } from "../../core/records";

/** The tag named exactly `path`, made (in the next palette colour) when none is loaded. */
export async function ensureTag(provider: DataProvider, path: string, tags: readonly Tag[]): Promise<{ tag: Tag; created: boolean }> {
  const existing = tags.find((t) => t.name === path);
  if (existing) return { tag: existing, created: false };
  return { tag: await provider.createTag(path, nextTagColor(tags.length)), created: true };
}

/** An empty "Untitled" note carrying `tag`. */
export function createTaggedNote(provider: DataProvider, tag: Tag): Promise<Note> {
  return provider.createNote({ title: "Untitled", content: "", format: "markdown", tagIds: [tag.id] });
}

/** A task titled `title` carrying `tag`. */
export function createTaggedTask(provider: DataProvider, tag: Tag, title: string): Promise<Task> {
  return provider.createTask({ title, tagIds: [tag.id] });
}
