// The template gallery (`/dev/templates`): every built-in note template with
// its description, tags and a read-only rendered preview, by category.
import type { EditorView } from "@codemirror/view";
import { createSignal, For, onCleanup, onMount, type Component } from "solid-js";
import { createEditor } from "../../editor/create-editor";
import { openExternalUrl } from "../../host/links";
import { livePreview } from "../../editor/live-preview";
import { markdownStyling } from "../../editor/markdown-styling";
import { tableEditing } from "../../editor/tables";
import { GALLERY_CATEGORIES, galleryEntries, gallerySections, type GalleryEntry, type GalleryFilter } from "./gallery-entries";

/** A card's read-only preview; its editor lives exactly as long as the card. */
const TemplatePreview: Component<{ text: string; name: string }> = (props) => {
  let area!: HTMLDivElement;
  let view: EditorView | undefined;
  onMount(() => {
    view = createEditor({
      parent: area,
      content: props.text,
      readOnly: true,
      openLink: openExternalUrl,
      label: `${props.name} preview`,
      extensions: [markdownStyling(), tableEditing(), livePreview()],
    });
  });
  onCleanup(() => view?.destroy());
  return <div ref={area} class="editor-container max-h-[500px] overflow-y-auto px-4 py-3" data-testid="template-preview" />;
};

const TemplateCard: Component<{ entry: GalleryEntry }> = (props) => (
  <article class="overflow-hidden rounded-lg border border-qm-border-subtle" data-testid="template-card">
    <div class="bg-qm-bg-tertiary px-4 py-3">
      <h3 class="font-semibold">{props.entry.name}</h3>
      <p class="text-sm text-qm-fg-secondary">{props.entry.description}</p>
      <div class="mt-2 flex flex-wrap gap-1">
        <For each={props.entry.tagNames}>
          {(tag) => <span class="rounded-full bg-qm-accent-subtle px-2 py-0.5 text-xs text-qm-accent">{`#${tag}`}</span>}
        </For>
      </div>
    </div>
    <TemplatePreview text={props.entry.preview} name={props.entry.name} />
  </article>
);

/** The template gallery view. */
const TemplateGallery: Component = () => {
  const entries = galleryEntries();
  const [filter, setFilter] = createSignal<GalleryFilter>("all");
  const filters: { id: GalleryFilter; label: string }[] = [{ id: "all", label: "All" }, ...GALLERY_CATEGORIES];

  return (
    <div class="h-full overflow-y-auto bg-qm-bg-primary" data-testid="template-gallery">
      <header class="sticky top-0 z-10 border-b border-qm-border-subtle bg-qm-bg-primary/95 px-6 py-4 backdrop-blur">
        <h1 class="text-xl font-semibold">Template Gallery</h1>
        <p class="text-sm text-qm-fg-muted">
          {`${entries.length} built-in templates across ${GALLERY_CATEGORIES.length} categories`}
        </p>
        <div class="mt-3 flex flex-wrap gap-2" role="group" aria-label="Category">
          <For each={filters}>
            {(f) => (
              <button
                type="button"
                class="rounded-md px-3 py-1 text-sm"
                classList={{
                  "bg-qm-accent text-qm-on-accent": filter() === f.id,
                  "bg-qm-bg-tertiary text-qm-fg-secondary hover:text-qm-fg-primary": filter() !== f.id,
                }}
                aria-pressed={filter() === f.id}
                onClick={() => setFilter(f.id)}
              >
                {f.label}
              </button>
            )}
          </For>
        </div>
      </header>
      <div class="mx-auto flex max-w-[896px] flex-col gap-8 px-6 py-6">
        <For each={gallerySections(entries, filter())}>
          {(section) => (
            <section data-testid={`gallery-section-${section.id}`}>
              <h2 class="mb-3 flex items-center gap-2 text-lg font-semibold">
                <span class="h-2 w-2 rounded-full bg-qm-accent" />
                {section.label}
                <span class="text-sm font-normal text-qm-fg-muted">{`(${section.entries.length} templates)`}</span>
              </h2>
              <div class="flex flex-col gap-4">
                <For each={section.entries}>{(entry) => <TemplateCard entry={entry} />}</For>
              </div>
            </section>
          )}
        </For>
      </div>
    </div>
  );
};

export default TemplateGallery;
