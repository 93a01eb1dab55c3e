// What the notes list asks the store for, and how it orders the answer.
import type { Note, NoteFilter } from "../../core/records";

/** The key the notes list sorts by. */
export type NotesSortBy = "updated" | "created" | "title";
/** The direction of the notes list's sort. */
export type NotesSortOrder = "asc" | "desc";

/** One entry of the sort menu. */
export interface SortChoice {
  value: `${NotesSortBy}-${NotesSortOrder}`;
  sortBy: NotesSortBy;
  sortOrder: NotesSortOrder;
  label: string;
}

/** The sort menu's entries, in the order shown. */
export const SORT_CHOICES: readonly SortChoice[] = Object.freeze([
  { value: "updated-desc", sortBy: "updated", sortOrder: "desc", label: "Recent" },
  { value: "updated-asc", sortBy: "updated", sortOrder: "asc", label: "Oldest" },
  { value: "created-desc", sortBy: "created", sortOrder: "desc", label: "Newest" },
  { value: "created-asc", sortBy: "created", sortOrder: "asc", label: "Created first" },
  { value: "title-asc", sortBy: "title", sortOrder: "asc", label: "A → Z" },
  { value: "title-desc", sortBy: "title", sortOrder: "desc", label: "Z → A" },
]);

/** The sort button's label for a pair; "Recent" for a pair the menu does not offer. */
export function sortLabel(sortBy: string, sortOrder: string): string {
  const choice = SORT_CHOICES.find((c) => c.sortBy === sortBy && c.sortOrder === sortOrder);
  return choice ? choice.label : SORT_CHOICES[0].label;
}

/** The notes view's filter state, as held in the page state. */
export interface NotesQueryState {
  search: string;
  selectedFolder: string | null;
  selectedTags: readonly string[];
  sortBy: NotesSortBy;
  sortOrder: NotesSortOrder;
}

/** The `getNotes` filter for the view state: empty search, folder and tags are left out. */
export function buildNoteFilter(state: NotesQueryState): NoteFilter {
  const filter: NoteFilter = { sortBy: state.sortBy, sortOrder: state.sortOrder };
  if (state.search !== "") filter.search = state.search;
  if (state.selectedFolder) filter.folderId = state.selectedFolder;
  if (state.selectedTags.length > 0) filter.tagIds = [...state.selectedTags];
  return filter;
}

/** Whether the query is the unfiltered list, newest first: the one whose first screen can be read alone. */
export function isNewestFirstList(state: NotesQueryState): boolean {
  return state.search === "" && !state.selectedFolder && state.selectedTags.length === 0 && state.sortBy === "updated" && state.sortOrder === "desc";
}

/** Pinned notes first, then the rest; each group keeps the store's order. */
export function pinnedFirst(notes: readonly Note[]): Note[] {
  return [...notes.filter((n) => n.pinned), ...notes.filter((n) => !n.pinned)];
}

/**
 * A newest-first list's first screen, as `pinnedFirst` orders the whole list: every pinned note
 * (read from the pinned group, however old), then the newest unpinned ones among `recent`.
 */
export function pinnedThenRecent(pinned: readonly Note[], recent: readonly Note[]): Note[] {
  return [...pinned, ...recent.filter((n) => !n.pinned)];
}

/** `selectedTags` after a chip click: the id appended, or removed when present. */
export function toggleTag(selected: readonly string[], tagId: string): string[] {
  return selected.includes(tagId) ? selected.filter((id) => id !== tagId) : [...selected, tagId];
}

/**
 * Keeps only the newest of overlapping loads: `begin` hands out a ticket, and
 * `isCurrent(ticket)` is true only while no later load has begun. An answer
 * that arrives after a newer load started is dropped, so the list always
 * matches the query the user sees.
 */
export function createLatestGate(): { begin(): number; isCurrent(ticket: number): boolean } {
  let latest = 0;
  return {
    begin: () => ++latest,
    isCurrent: (ticket) => ticket === latest,
  };
}
