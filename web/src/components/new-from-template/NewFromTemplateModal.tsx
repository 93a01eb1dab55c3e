// The "New from Template" dialog: a blank note, a note template or a workflow.
// It only lets the user choose; the caller creates what was chosen.
import { createEffect, createMemo, createSignal, For, on, onCleanup, Show, type Component } from "solid-js";
import { Portal } from "solid-js/web";
import X from "lucide-solid/icons/x";
import Search from "lucide-solid/icons/search";
import { useStore } from "../../core/store-context";
import { countsBackFromDate, seedBuiltInTemplates, seedBuiltInWorkflowTemplates } from "../../core/templates";
import { DatePicker } from "../date-picker/DatePicker";
import type { NoteTemplate, WorkflowTemplate } from "../../core/records";
import {
  TEMPLATE_TABS,
  templateCountLabel,
  templatePreview,
  visibleCards,
  visibleTabs,
  type TemplateChoice,
  type TemplateTab,
} from "./template-choice";
import { reportFailure } from "../../core/report-failure";
import { createFocusLayer } from "../focus-layer/focus-layer";
import { onTabListKey } from "../tabs/tab-keys";

/** Properties of `NewFromTemplateModal`. */
export interface NewFromTemplateModalProps {
  /** The dialog is shown while this is true. */
  open: boolean;
  /** The user dismissed the dialog; the caller sets `open` to false. */
  onClose: () => void;
  /** The user picked a card; the caller closes the dialog and creates the note. */
  onSelect: (choice: TemplateChoice) => void;
}

/** A workflow that counts back from a date (a trip) proposes a date this many days ahead. */
export const COUNT_BACK_DEFAULT_DAYS = 14;

/** The card area, the one panel the tabs switch between. */
const TEMPLATE_PANEL_ID = "template-panel";

/** The search box takes the focus this long after the lists arrive, once the dialog has drawn. */
const FOCUS_DELAY_MS = 50;

const cardClass =
  "flex cursor-pointer flex-col gap-1 rounded-md border border-qm-border-subtle bg-qm-bg-primary p-3 text-left " +
  "transition-colors hover:border-qm-accent hover:bg-qm-accent-subtle";

const chipClass = "rounded-full bg-qm-bg-tertiary px-1.5 py-0.5 text-[10px] text-qm-fg-secondary";

/**
 * The "New from Template" dialog. Every opening seeds the built-in templates,
 * lists what the store holds, and starts on "All" with an empty search.
 */
export const NewFromTemplateModal: Component<NewFromTemplateModalProps> = (props) => {
  const store = useStore();
  const [notes, setNotes] = createSignal<NoteTemplate[]>([]);
  const [workflows, setWorkflows] = createSignal<WorkflowTemplate[]>([]);
  const [tab, setTab] = createSignal<TemplateTab>("all");
  const [search, setSearch] = createSignal("");
  // A workflow whose tasks count back from a date, waiting for that date.
  const [dated, setDated] = createSignal<{ template: WorkflowTemplate; date: Date | null } | null>(null);
  let searchBox: HTMLInputElement | undefined;
  let focusTimer: ReturnType<typeof setTimeout> | undefined;

  createEffect(
    on(
      () => props.open && store.ready(),
      async (go) => {
        if (!go) return;
        const provider = store.provider();
        try {
          const [noteList, workflowList] = await Promise.all([
            seedBuiltInTemplates(provider),
            seedBuiltInWorkflowTemplates(provider),
          ]);
          setNotes(noteList);
          setWorkflows(workflowList);
          setSearch("");
          setTab("all");
          setDated(null);
          clearTimeout(focusTimer);
          focusTimer = setTimeout(() => searchBox?.focus(), FOCUS_DELAY_MS);
        } catch (error) {
          // A failed seeding keeps the previous opening's lists, tab and search.
          reportFailure("Loading the templates", error);
        }
      },
    ),
  );
  onCleanup(() => clearTimeout(focusTimer));

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || !props.open) return;
    if (event.target === searchBox && search() !== "") {
      setSearch("");
      return;
    }
    props.onClose();
  };
  createEffect(() => {
    if (!props.open) return;
    window.addEventListener("keydown", onKeyDown);
    onCleanup(() => window.removeEventListener("keydown", onKeyDown));
  });

  const [layer, setLayer] = createSignal<HTMLDivElement>();
  createFocusLayer(() => (props.open ? layer() : undefined));

  const tabs = createMemo(() => visibleTabs(notes(), workflows()));
  const shownTabs = createMemo(() => TEMPLATE_TABS.filter((t) => tabs().includes(t.id)));
  const cards = createMemo(() => visibleCards(notes(), workflows(), tab(), search()));
  const searching = () => search().trim() !== "";

  const chooseWorkflow = (template: WorkflowTemplate) => {
    if (!countsBackFromDate(template)) {
      props.onSelect({ kind: "workflow", template });
      return;
    }
    const now = new Date();
    setDated({ template, date: new Date(now.getFullYear(), now.getMonth(), now.getDate() + COUNT_BACK_DEFAULT_DAYS) });
  };
  const createDated = () => {
    const pending = dated();
    if (pending?.date) props.onSelect({ kind: "workflow", template: pending.template, base: pending.date });
  };

  return (
    <Show when={props.open}>
      {/* In the body, above everything: no stacking context of the opener can hold it down. */}
      <Portal>
      <div
        ref={setLayer}
        class="qm-overlay animate-fade-in flex items-center justify-center bg-black/40 p-4 backdrop-blur-[2px]"
        data-testid="template-modal-backdrop"
        onClick={(e) => {
          if (e.target === e.currentTarget) props.onClose();
        }}
      >
        <div
          role="dialog"
          aria-modal="true"
          aria-label="New from Template"
          class="animate-scale-in flex max-h-[80vh] w-full max-w-[672px] flex-col overflow-hidden rounded-lg border border-qm-border bg-qm-bg-elevated text-qm-fg-primary shadow-lg"
        >
          <header class="flex items-start justify-between gap-4 px-5 pt-4 pb-2">
            <div>
              <h2 class="text-base font-semibold">New from Template</h2>
              <p class="text-xs text-qm-fg-muted">Choose a starting point, or start blank</p>
            </div>
            <button
              type="button"
              aria-label="Close"
              class="rounded-md p-1 text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
              onClick={() => props.onClose()}
            >
              <X size={16} />
            </button>
          </header>

          <div
            class="flex flex-wrap gap-1 px-5 pb-2"
            role="tablist"
            aria-label="Template kinds"
            onKeyDown={(e) => onTabListKey(e, shownTabs().map((t) => t.id), tab(), setTab)}
          >
            <For each={shownTabs()}>
              {(t) => (
                <button
                  type="button"
                  role="tab"
                  id={`template-tab-${t.id}`}
                  aria-selected={tab() === t.id}
                  aria-controls={TEMPLATE_PANEL_ID}
                  tabIndex={tab() === t.id ? 0 : -1}
                  data-tab-id={t.id}
                  class="rounded-md px-2.5 py-1 text-xs"
                  classList={{
                    "bg-qm-accent-subtle text-qm-accent": tab() === t.id,
                    "text-qm-fg-secondary hover:bg-qm-bg-tertiary": tab() !== t.id,
                  }}
                  onClick={() => setTab(t.id)}
                >
                  {t.label}
                </button>
              )}
            </For>
          </div>

          <div class="px-5 pb-3">
            <label class="flex items-center gap-2 rounded-md border border-qm-border bg-qm-bg-primary px-2.5 py-1.5">
              <Search size={14} class="text-qm-fg-muted" />
              <input
                ref={searchBox}
                type="text"
                placeholder="Search templates..."
                class="w-full bg-transparent text-sm outline-none placeholder:text-qm-fg-muted"
                value={search()}
                onInput={(e) => setSearch(e.currentTarget.value)}
              />
            </label>
          </div>

          <div class="min-h-0 flex-1 overflow-y-auto px-5 pb-4" role="tabpanel" id={TEMPLATE_PANEL_ID} aria-labelledby={`template-tab-${tab()}`}>
            <Show when={dated()}>
              {(pending) => (
                <div class="mb-4 flex flex-col gap-2 rounded-md border border-qm-accent bg-qm-accent-subtle p-3" data-testid="workflow-date">
                  <span class="text-sm font-medium">{pending().template.name}</span>
                  <span class="text-xs text-qm-fg-secondary">Its tasks are due in the days before this date.</span>
                  <div class="flex flex-wrap items-center gap-2">
                    <span class="text-xs text-qm-fg-secondary">Date</span>
                    <DatePicker value={pending().date} size="sm" quickPicks={false} label="Date" onChange={(date) => setDated({ template: pending().template, date })} />
                    <span class="flex-1" />
                    <button
                      type="button"
                      class="rounded-md px-3 py-1 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary"
                      onClick={() => setDated(null)}
                    >
                      Back
                    </button>
                    <button
                      type="button"
                      class="rounded-md bg-qm-accent px-3 py-1 text-xs font-medium text-qm-on-accent disabled:opacity-50"
                      disabled={!pending().date}
                      onClick={createDated}
                    >
                      Create
                    </button>
                  </div>
                </div>
              )}
            </Show>
            <Show when={cards().workflows.length > 0 && !dated()}>
              <div class="mb-2 flex items-baseline gap-2">
                <h3 class="text-xs font-semibold tracking-wide text-qm-fg-secondary uppercase">Workflows</h3>
                <span class="text-[11px] text-qm-fg-muted">Creates tags + tasks + note</span>
              </div>
              <div class="mb-4 grid grid-cols-2 gap-2">
                <For each={cards().workflows}>
                  {(w) => (
                    <button type="button" class={cardClass} data-testid="workflow-card" onClick={() => chooseWorkflow(w)}>
                      <span class="text-sm font-medium">{w.name}</span>
                      <span class="line-clamp-2 text-xs text-qm-fg-muted">{w.description}</span>
                      <span class="mt-1 flex flex-wrap gap-1">
                        <span class={chipClass}>1 note</span>
                        <span class={chipClass}>{`${w.taskTemplate?.tasks?.length ?? 0} tasks`}</span>
                        <For each={w.noteTemplate?.tagNames ?? []}>{(name) => <span class={chipClass}>#{name}</span>}</For>
                      </span>
                    </button>
                  )}
                </For>
              </div>
            </Show>

            <Show when={cards().notes.length > 0 || !searching()}>
              <Show when={cards().workflows.length > 0}>
                <h3 class="mb-2 text-xs font-semibold tracking-wide text-qm-fg-secondary uppercase">Note Templates</h3>
              </Show>
              <div class="grid grid-cols-3 gap-2">
                <Show when={cards().showBlank}>
                  <button type="button" class={cardClass} data-testid="blank-card" onClick={() => props.onSelect({ kind: "blank" })}>
                    <span class="text-sm font-medium">Blank</span>
                    <span class="text-xs text-qm-fg-muted">Start with a clean page</span>
                    <span class="mt-1 h-[60px] rounded-sm bg-qm-bg-secondary" />
                  </button>
                </Show>
                <For each={cards().notes}>
                  {(n) => (
                    <button type="button" class={cardClass} data-testid="note-template-card" onClick={() => props.onSelect({ kind: "note", template: n })}>
                      <span class="text-sm font-medium">{n.name}</span>
                      <span class="line-clamp-2 text-xs text-qm-fg-muted">{n.description}</span>
                      <pre class="mt-1 h-[60px] overflow-hidden rounded-sm bg-qm-bg-secondary p-1.5 font-mono text-[8px] leading-tight whitespace-pre-wrap text-qm-fg-secondary">
                        {templatePreview(n.content)}
                      </pre>
                      <Show when={n.tagNames.length > 0}>
                        <span class="flex flex-wrap gap-1">
                          <For each={n.tagNames}>{(name) => <span class={chipClass}>#{name}</span>}</For>
                        </span>
                      </Show>
                    </button>
                  )}
                </For>
              </div>
            </Show>

            <Show when={searching() && cards().count === 0}>
              <p class="py-8 text-center text-sm text-qm-fg-muted">{`No templates match "${search().trim()}"`}</p>
            </Show>
          </div>

          <footer class="flex items-center justify-between border-t border-qm-border-subtle px-5 py-2 text-[11px] text-qm-fg-muted">
            <span data-testid="template-count">{templateCountLabel(cards().count)}</span>
            <span>esc close</span>
          </footer>
        </div>
      </div>
      </Portal>
    </Show>
  );
};

export default NewFromTemplateModal;
