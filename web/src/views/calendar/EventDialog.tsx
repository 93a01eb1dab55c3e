// The event form as a centred dialog over the page: the month view's, and the
// compact layout's.
import Clock from "lucide-solid/icons/clock";
import Trash2 from "lucide-solid/icons/trash";
import X from "lucide-solid/icons/x";
import { createSignal, Show, type Component } from "solid-js";
import { Portal } from "solid-js/web";
import { createFocusLayer } from "../../components/focus-layer/focus-layer";
import { useCalendar } from "./calendar-core";
import {
  AllDayToggle,
  DateField,
  DescriptionField,
  FormMessages,
  LocationField,
  RepeatDetails,
  RepeatSelect,
  TagChips,
  TimeFields,
  TimezoneField,
  TitleField,
} from "./form-fields";

// Below the drop-down lists of its own fields, above everything else.
const DIALOG_LAYER = 9000;

/** The dialog, while the month view (or the compact layout) has opened the form. */
export const EventDialog: Component = () => {
  const core = useCalendar();
  const editing = () => core.editingEvent() !== null;
  const open = () => core.monthModalOpen() && core.formOpen();
  const [layer, setLayer] = createSignal<HTMLDivElement>();
  createFocusLayer(() => (open() ? layer() : undefined));
  return (
    <Show when={open()}>
      <Portal>
        <div
          ref={setLayer}
          class="fixed inset-0 flex items-center justify-center p-4"
          style={{ "z-index": DIALOG_LAYER, "background-color": "rgb(0 0 0 / 0.3)", "backdrop-filter": "blur(2px)" }}
          data-testid="event-dialog-backdrop"
          onClick={() => core.closeEventForm()}
        >
          <div
            role="dialog"
            aria-modal="true"
            aria-label={editing() ? "Edit Event" : "New Event"}
            class="w-full max-w-[400px] rounded-lg border border-qm-border bg-qm-bg-primary text-qm-fg-primary shadow-lg"
            onClick={(e) => e.stopPropagation()}
            onKeyDown={(e) => {
              // A field that uses Escape itself (an open list, the title) has taken it.
              if (e.key === "Escape" && !e.defaultPrevented) {
                e.preventDefault();
                core.closeEventForm();
              }
            }}
          >
            <div class="flex items-center justify-between border-b border-qm-border px-4 py-3">
              <h2 class="text-[13px] font-semibold">{editing() ? "Edit Event" : "New Event"}</h2>
              <button type="button" aria-label="Close" class="text-qm-fg-muted hover:text-qm-fg-primary" onClick={() => core.closeEventForm()}>
                <X size={16} />
              </button>
            </div>
            <div class="flex max-h-[70vh] flex-col gap-3 overflow-y-auto p-4">
              <TitleField variant="dialog" />
              <div class="flex flex-col gap-1">
                <span class="text-[11px] text-qm-fg-muted">Date</span>
                <DateField size="sm" quickPicks />
              </div>
              <div class="flex flex-wrap items-center gap-2">
                <AllDayToggle textSize={11} />
                <TimeFields size="sm" icon={13} />
              </div>
              <LocationField icon={14} textSize={12} />
              <DescriptionField rows={3} placeholder="Add description..." textSize={12} />
              <Show when={core.tags().length > 0}>
                <div class="flex flex-col gap-1">
                  <span class="text-[11px] text-qm-fg-muted">Tags</span>
                  <TagChips textSize={11} dot={8} />
                </div>
              </Show>
              <div class="flex flex-col gap-1">
                <span class="text-[11px] text-qm-fg-muted">Repeat</span>
                <RepeatSelect variant="dialog" />
              </div>
              <RepeatDetails variant="dialog" />
              <div class="flex flex-col gap-1">
                <span class="inline-flex items-center gap-1 text-[11px] text-qm-fg-muted">
                  <Clock size={11} /> Timezone
                </span>
                <TimezoneField size="sm" minWidth={280} />
              </div>
              <FormMessages />
            </div>
            <div class="flex items-center gap-2 border-t border-qm-border px-4 py-3">
              <button
                type="button"
                class="rounded-md bg-qm-accent px-3 py-1.5 text-xs font-medium text-qm-on-accent hover:bg-qm-accent-hover disabled:opacity-60"
                disabled={core.busy()}
                onClick={() => void core.saveEventForm()}
              >
                {editing() ? "Save changes" : "Create"}
              </button>
              <Show when={editing()}>
                <button
                  type="button"
                  aria-label="Delete event"
                  class="rounded-md p-1.5 hover:bg-qm-bg-tertiary"
                  style={{ color: "rgb(239 68 68)" }}
                  onClick={() => void core.removeEvent(core.editingEvent()!.id)}
                >
                  <Trash2 size={14} />
                </button>
              </Show>
              <span class="flex-1" />
              <button type="button" class="rounded-md px-3 py-1.5 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={() => core.closeEventForm()}>
                Cancel
              </button>
            </div>
          </div>
        </div>
      </Portal>
    </Show>
  );
};
