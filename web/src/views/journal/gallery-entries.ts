// What the template gallery lists: every built-in note template by category.
import type { TemplateCategory } from "../../core/records";
import { ALL_BUILT_IN_TEMPLATES, resolveTemplatePlaceholders, type BuiltInNoteTemplate } from "../../core/templates";

/** The gallery's categories in the order shown, with their labels. */
export const GALLERY_CATEGORIES: readonly { id: TemplateCategory; label: string }[] = Object.freeze([
  { id: "daily", label: "Daily Journal" },
  { id: "note", label: "Note" },
  { id: "lifestyle", label: "Lifestyle" },
  { id: "custom", label: "Custom" },
]);

/** The gallery's filter: every category, or one. */
export type GalleryFilter = "all" | TemplateCategory;

/** One card of the gallery. */
export interface GalleryEntry {
  name: string;
  description: string;
  category: string;
  tagNames: readonly string[];
  /** The content with its placeholders filled, the template's name as title. */
  preview: string;
}

/** The entries of `templates` in their order; placeholders are filled at the moment of the call. */
export function galleryEntries(templates: readonly BuiltInNoteTemplate[] = ALL_BUILT_IN_TEMPLATES): GalleryEntry[] {
  return templates.map((t) => ({
    name: t.name,
    description: t.description ?? "",
    category: t.category ?? "note",
    tagNames: t.tagNames ?? [],
    preview: resolveTemplatePlaceholders(t.content, t.name),
  }));
}

/** The sections shown for a filter: each shown category with its entries (possibly none). */
export function gallerySections(
  entries: readonly GalleryEntry[],
  filter: GalleryFilter,
): { id: TemplateCategory; label: string; entries: GalleryEntry[] }[] {
  return GALLERY_CATEGORIES.filter((c) => filter === "all" || c.id === filter).map((c) => ({
    ...c,
    entries: entries.filter((e) => e.category === c.id),
  }));
}
