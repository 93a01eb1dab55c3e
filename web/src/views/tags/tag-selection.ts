// What the tag page shows for a selected path: the notes, events and tasks
// carrying the tag or any tag below it, in their orders, and the sub-tags.
import type { CalendarEvent, Note, Tag, Task } from "../../core/records";
import { countLabel } from "../../components/text/count-label";
import { tagAndDescendantIds } from "./tag-tree";

/** The lists of one selection. */
export interface TagSelection {
  notes: Note[];
  events: CalendarEvent[];
  tasks: Task[];
  /** Direct children of the path that exist as tags. */
  subTags: Tag[];
}

const time = (d: Date | string | null) => (d === null ? 0 : new Date(d).getTime());

/** Open before completed; among two with due dates the earlier first, a dated one before an undated; else as loaded. */
export function compareTasks(a: Task, b: Task): number {
  if (a.completed !== b.completed) return a.completed ? 1 : -1;
  if (a.dueDate && b.dueDate) return time(a.dueDate) - time(b.dueDate);
  if (a.dueDate) return -1;
  if (b.dueDate) return 1;
  return 0;
}

/** The records under `path` from the loaded lists. */
export function selectTagItems(
  path: string,
  lists: { tags: readonly Tag[]; notes: readonly Note[]; tasks: readonly Task[]; events: readonly CalendarEvent[] },
): TagSelection {
  const ids = new Set(tagAndDescendantIds(path, lists.tags));
  const subTags = lists.tags.filter((t) => t.name.startsWith(path + "/") && !t.name.slice(path.length + 1).includes("/"));
  if (ids.size === 0) return { notes: [], events: [], tasks: [], subTags };
  const tagged = <T extends { tagIds: readonly string[] }>(records: readonly T[]) => records.filter((r) => r.tagIds.some((id) => ids.has(id)));
  return {
    notes: tagged(lists.notes).sort((a, b) => time(b.updatedAt) - time(a.updatedAt)),
    events: tagged(lists.events).sort((a, b) => time(a.startTime) - time(b.startTime)),
    tasks: tagged(lists.tasks).sort(compareTasks),
    subTags,
  };
}

/** "2 notes · 0 tasks · 1 event". */
export function selectionCountsLine(selection: TagSelection): string {
  return [countLabel(selection.notes.length, "note"), countLabel(selection.tasks.length, "task"), countLabel(selection.events.length, "event")].join(" · ");
}
