import { EditorView } from "@codemirror/view";
import { fireEvent, render, screen } from "@solidjs/testing-library";
import { describe, expect, it } from "vitest";
import { ALL_BUILT_IN_TEMPLATES } from "../../core/templates";
import { galleryEntries, gallerySections } from "./gallery-entries";
import TemplateGallery from "./TemplateGallery";

const sectionHeadings = () => [...document.querySelectorAll("section h2")].map((h) => h.textContent);

describe("TemplateGallery", () => {
  it("filters by category and renders each shown card's preview, destroying the others", async () => {
    const { unmount } = render(() => <TemplateGallery />);
    const count = ALL_BUILT_IN_TEMPLATES.length;
    expect(screen.getByText(`${count} built-in templates across 4 categories`)).toBeTruthy();
    const byCategory = (c: string) => ALL_BUILT_IN_TEMPLATES.filter((t) => (t.category ?? "note") === c).length;
    const all = [`Daily Journal(${byCategory("daily")} templates)`, `Note(${byCategory("note")} templates)`, `Lifestyle(${byCategory("lifestyle")} templates)`, "Custom(0 templates)"];
    expect(sectionHeadings()).toEqual(all);
    expect(document.querySelectorAll(".cm-editor")).toHaveLength(count);

    fireEvent.click(screen.getByRole("button", { name: "Lifestyle" }));
    expect(sectionHeadings()).toEqual([all[2]]);
    const previews = document.querySelectorAll('[data-testid="template-preview"] .cm-editor');
    expect(previews).toHaveLength(byCategory("lifestyle"));
    expect(document.querySelectorAll(".cm-editor")).toHaveLength(byCategory("lifestyle"));
    expect(EditorView.findFromDOM(previews[0] as HTMLElement)!.state.readOnly).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "All" }));
    expect(sectionHeadings()).toEqual(all);
    unmount();
    expect(document.querySelectorAll(".cm-editor")).toHaveLength(0);
  });

  it("fills the placeholders with the template's name as title", () => {
    const entries = galleryEntries([
      { name: "T", description: "d", content: "# {{title}} on {{day_of_week}}", category: "custom", tagNames: ["x"], builtIn: true, sortOrder: 0 },
    ]);
    const weekday = new Date().toLocaleDateString(navigator.language, { weekday: "long" });
    expect(entries).toEqual([{ name: "T", description: "d", category: "custom", tagNames: ["x"], preview: `# T on ${weekday}` }]);
    expect(gallerySections(entries, "custom").map((s) => [s.id, s.entries.length])).toEqual([["custom", 1]]);
  });
});
