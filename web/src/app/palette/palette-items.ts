// What the command palette lists: its fixed commands, the recent notes or the
// search results, filtered by the typed text, with section headings.
import type { Note, SearchResult } from "../../core/records";
import { formatShortcut } from "../shortcuts";

/** The palette's sections; headings show before notes and search results. */
export type PaletteSection = "action" | "navigation" | "note" | "search";

/** What running an item does; the palette performs it after closing. */
export type PaletteAction =
  | { kind: "navigate"; path: string }
  | { kind: "new-note" }
  | { kind: "toggle-sidebar" };

/** One row of the palette. */
export interface PaletteItem {
  id: string;
  label: string;
  /** A single glyph. */
  icon: string;
  shortcut?: string;
  snippet?: string;
  action: PaletteAction;
  section: PaletteSection;
}

/** A query shorter than this (trimmed) lists the recent notes instead of searching. */
export const MIN_SEARCH_LENGTH = 2;

/** The fixed commands, always first and in this order; shortcuts shown with the platform's "Mod" sign. */
export function paletteCommands(platform: string): PaletteItem[] {
  const mod = (key: string) => formatShortcut(key, platform);
  return [
    { id: "new-note", label: "New Note", shortcut: mod("N"), icon: "+", action: { kind: "new-note" }, section: "action" },
    { id: "go-notes", label: "Go to Notes", shortcut: mod("1"), icon: "⊡", action: { kind: "navigate", path: "/notes" }, section: "navigation" },
    { id: "go-tasks", label: "Go to Tasks", shortcut: mod("2"), icon: "☑", action: { kind: "navigate", path: "/tasks" }, section: "navigation" },
    { id: "go-import", label: "Import Notes", icon: "↓", action: { kind: "navigate", path: "/import" }, section: "navigation" },
    { id: "go-settings", label: "Settings", shortcut: mod(","), icon: "⚙", action: { kind: "navigate", path: "/settings" }, section: "navigation" },
    { id: "toggle-sidebar", label: "Toggle Sidebar", shortcut: mod("\\"), icon: "⊟", action: { kind: "toggle-sidebar" }, section: "action" },
  ];
}

/** Items for the recently changed notes. */
export function recentNoteItems(notes: readonly Note[]): PaletteItem[] {
  return notes.map((n) => ({
    id: `note-${n.id}`,
    label: n.title || "Untitled",
    icon: "¶",
    action: { kind: "navigate", path: `/notes/${n.id}` },
    section: "note",
  }));
}

/** Items for search results: a note opens itself, a task the task list. */
export function searchItems(results: readonly SearchResult[]): PaletteItem[] {
  return results.map((r) => ({
    id: `search-${r.type}-${r.id}`,
    label: r.title || "Untitled",
    icon: r.type === "note" ? "¶" : "☑",
    snippet: r.snippet,
    action: { kind: "navigate", path: r.type === "note" ? `/notes/${r.id}` : "/tasks" },
    section: "search",
  }));
}

/** Whether a query is long enough, trimmed, to be searched. */
export function isSearchQuery(query: string): boolean {
  return query.trim().length >= MIN_SEARCH_LENGTH;
}

/**
 * The visible list: the commands, then the search items for a searchable
 * query or else the recent notes; a non-empty query (lower-cased, untrimmed)
 * keeps only the items whose lower-cased label contains it.
 */
export function visibleItems(
  query: string,
  commands: readonly PaletteItem[],
  recent: readonly PaletteItem[],
  results: readonly PaletteItem[],
): PaletteItem[] {
  const candidates = [...commands, ...(isSearchQuery(query) ? results : recent)];
  if (query === "") return candidates;
  const needle = query.toLowerCase();
  return candidates.filter((item) => item.label.toLowerCase().includes(needle));
}

/** A section's heading: its glyph, which is decoration, and its words. */
export interface PaletteHeading {
  glyph: string;
  text: string;
}

const HEADINGS: Partial<Record<PaletteSection, PaletteHeading>> = {
  search: { glyph: "🔍", text: "Search Results" },
  note: { glyph: "📝", text: "Recent Notes" },
};

/** The heading shown above the item at `index`, or undefined for none. */
export function headingBefore(items: readonly PaletteItem[], index: number): PaletteHeading | undefined {
  const section = items[index].section;
  const startsSection = index === 0 ? section !== "navigation" && section !== "action" : items[index - 1].section !== section;
  return startsSection ? HEADINGS[section] : undefined;
}

/** A run of the visible list under one heading (or none, for the commands); `first` is its first item's index in the list. */
export interface PaletteGroup {
  heading: PaletteHeading | undefined;
  first: number;
  items: PaletteItem[];
}

/** The visible list cut into runs, a new one at every heading, so each heading names the options below it. */
export function paletteGroups(items: readonly PaletteItem[]): PaletteGroup[] {
  const groups: PaletteGroup[] = [];
  items.forEach((item, index) => {
    const heading = headingBefore(items, index);
    if (heading || groups.length === 0) groups.push({ heading, first: index, items: [] });
    groups[groups.length - 1].items.push(item);
  });
  return groups;
}

/** The selection after the list changed length: kept when it still points at an item, else the last item (0 for none). */
export function clampSelection(selected: number, length: number): number {
  if (length === 0) return 0;
  return Math.min(Math.max(selected, 0), length - 1);
}
