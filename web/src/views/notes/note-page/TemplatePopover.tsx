import { createSignal, onCleanup, onMount, Show, type Accessor, type JSX } from "solid-js";
import type { Note, NoteTemplate, NoteTemplateInput } from "../../../core/records";
import { reportFailure } from "../../../core/report-failure";
import { InlineTextField } from "../../../components/InlineTextField";

/** How long the template button stays green after a save. */
const SAVED_FLASH_MS = 2000;
/** Delay before the name is selected, so the field exists and has the focus. */
const SELECT_DELAY_MS = 10;

/** The record "Save as template" stores for a note and a name. */
export function templateFromNote(name: string, storedTitle: string, content: string): NoteTemplateInput {
  return {
    name,
    description: `Created from "${storedTitle || "Untitled"}"`,
    content,
    category: "custom",
    tagNames: [],
    builtIn: false,
    sortOrder: 100,
  };
}

/** The header's "Save as template" button with its popover. */
export function TemplatePopover(props: {
  buttonClass: string;
  icon: JSX.Element;
  note: Accessor<Note | null>;
  title: Accessor<string>;
  currentText: () => string;
  save: (input: NoteTemplateInput) => Promise<NoteTemplate>;
}) {
  const [open, setOpen] = createSignal(false);
  const [name, setName] = createSignal("");
  const [saved, setSaved] = createSignal(false);
  let field: HTMLInputElement | undefined;
  let flash: ReturnType<typeof setTimeout> | undefined;

  const close = () => setOpen(false);
  const toggle = () => {
    setName(props.title() || "Untitled");
    setOpen(!open());
    setTimeout(() => field?.select(), SELECT_DELAY_MS);
  };
  const submit = async () => {
    const note = props.note();
    const trimmed = name().trim();
    if (!note || !trimmed) return;
    try {
      await props.save(templateFromNote(trimmed, note.title, props.currentText()));
    } catch (error) {
      // The popover stays open with the name, to try again.
      reportFailure("Saving the template", error);
      return;
    }
    close();
    setName("");
    setSaved(true);
    clearTimeout(flash);
    flash = setTimeout(() => setSaved(false), SAVED_FLASH_MS);
  };

  // A click anywhere else closes the popover; clicks inside it stop here.
  onMount(() => window.addEventListener("click", close));
  onCleanup(() => {
    window.removeEventListener("click", close);
    clearTimeout(flash);
  });

  return (
    <div class="relative" onClick={(e) => e.stopPropagation()}>
      <button
        type="button"
        class={props.buttonClass}
        classList={{ "text-green-600! dark:text-green-400!": saved() }}
        title="Save as template"
        aria-label="Save as template"
        aria-expanded={open()}
        onClick={toggle}
      >
        {props.icon}
      </button>
      <Show when={open()}>
        <div class="absolute right-0 top-full z-50 mt-1 w-64 rounded-md border border-qm-border-subtle bg-qm-bg-elevated p-3 shadow-md" role="dialog" aria-label="Save as Template">
          <h3 class="mb-2 text-sm font-semibold text-qm-fg-primary">Save as Template</h3>
          <InlineTextField
            inputRef={(el) => (field = el)}
            containEscape
            class="w-full rounded-sm border border-qm-border bg-qm-bg-primary px-2 py-1 text-sm text-qm-fg-primary outline-none focus:border-qm-accent"
            placeholder="Template name"
            value={name()}
            onInput={setName}
            onSave={() => void submit()}
            onCancel={close}
          />
          <div class="mt-2 flex justify-end gap-2">
            <button type="button" class="rounded-sm px-2 py-1 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={close}>
              Cancel
            </button>
            <button type="button" class="rounded-sm bg-qm-accent px-2 py-1 text-xs text-qm-on-accent hover:bg-qm-accent-hover" onClick={() => void submit()}>
              Save
            </button>
          </div>
        </div>
      </Show>
    </div>
  );
}
