// What the "New from Template" dialog offers and hands back, as pure data.
import type { NoteTemplate, WorkflowTemplate } from "../../core/records";

/** What the dialog hands to `onSelect`: a blank note, a note template or a workflow. */
export type TemplateChoice =
  | { kind: "blank" }
  | { kind: "note"; template: NoteTemplate }
  /** `base`: the date the workflow's due dates count from, when it asked for one. */
  | { kind: "workflow"; template: WorkflowTemplate; base?: Date };

/** A tab of the dialog. */
export type TemplateTab = "all" | "workflow" | "daily" | "note" | "lifestyle" | "custom";

/** The tabs in the order shown, with their labels. */
export const TEMPLATE_TABS: readonly { id: TemplateTab; label: string }[] = Object.freeze([
  { id: "all", label: "All" },
  { id: "workflow", label: "Workflows" },
  { id: "daily", label: "Daily Journal" },
  { id: "note", label: "Note" },
  { id: "lifestyle", label: "Lifestyle" },
  { id: "custom", label: "Custom" },
]);

/** The tabs that have something to show: "All" always, "Workflows" with a workflow, a category with a template of it. */
export function visibleTabs(notes: readonly NoteTemplate[], workflows: readonly WorkflowTemplate[]): TemplateTab[] {
  return TEMPLATE_TABS.map((t) => t.id).filter((id) => {
    if (id === "all") return true;
    if (id === "workflow") return workflows.length > 0;
    return notes.some((n) => n.category === id);
  });
}

/** The cards the dialog shows for a tab and search text. */
export interface VisibleCards {
  workflows: WorkflowTemplate[];
  notes: NoteTemplate[];
  showBlank: boolean;
  /** Workflow and note-template cards shown; the blank card does not count. */
  count: number;
}

const contains = (haystack: string | undefined, needle: string) => (haystack ?? "").toLowerCase().includes(needle);

/** Filters the loaded templates by tab and search text (trimmed, case ignored). */
export function visibleCards(
  notes: readonly NoteTemplate[],
  workflows: readonly WorkflowTemplate[],
  tab: TemplateTab,
  search: string,
): VisibleCards {
  const s = search.trim().toLowerCase();
  const shownWorkflows =
    tab === "all" || tab === "workflow"
      ? workflows.filter(
          (w) =>
            s === "" ||
            contains(w.name, s) ||
            contains(w.description, s) ||
            (w.noteTemplate?.tagNames ?? []).some((t) => contains(t, s)),
        )
      : [];
  const shownNotes =
    tab === "workflow"
      ? []
      : notes.filter(
          (n) =>
            (tab === "all" || n.category === tab) &&
            (s === "" || contains(n.name, s) || contains(n.description, s) || n.tagNames.some((t) => contains(t, s))),
        );
  return {
    workflows: shownWorkflows,
    notes: shownNotes,
    showBlank: s === "" && (tab === "all" || tab === "note"),
    count: shownWorkflows.length + shownNotes.length,
  };
}

/** The footer's count: "1 template", "0 templates", "3 templates". */
export function templateCountLabel(count: number): string {
  return `${count} template${count === 1 ? "" : "s"}`;
}

/** The preview of a note template: its first four lines that are not blank. */
export function templatePreview(content: string, lines = 4): string {
  return content
    .split(/\r?\n/)
    .filter((l) => l.trim() !== "")
    .slice(0, lines)
    .join("\n");
}
