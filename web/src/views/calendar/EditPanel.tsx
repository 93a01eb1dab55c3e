// The day view's side panel while an event is edited: every field in full,
// save, cancel, and a two-step delete.
import AlignLeft from "lucide-solid/icons/text-align-start";
import ArrowLeft from "lucide-solid/icons/arrow-left";
import Clock from "lucide-solid/icons/clock";
import MapPin from "lucide-solid/icons/map-pin";
import Repeat from "lucide-solid/icons/repeat";
import TagIcon from "lucide-solid/icons/tag";
import Trash2 from "lucide-solid/icons/trash";
import { Show, type Component, type JSX } from "solid-js";
import { useCalendar } from "./calendar-core";
import { DateField, DescriptionField, FormMessages, LocationField, RepeatDetails, RepeatSelect, TagChips, TimeRow, TimezoneField, TitleField } from "./form-fields";

const Group: Component<{ label: string; icon?: JSX.Element; children: JSX.Element }> = (props) => (
  <div class="flex flex-col gap-1.5">
    <span class="inline-flex items-center gap-1 text-[10px] font-medium uppercase tracking-wide text-qm-fg-muted">
      {props.icon}
      {props.label}
    </span>
    {props.children}
  </div>
);

/** The edit panel of the day view. */
export const EditPanel: Component = () => {
  const core = useCalendar();
  return (
    <div class="flex h-full flex-col" data-testid="edit-panel">
      <div class="flex items-center gap-2 border-b border-qm-border px-3 py-2.5">
        <button type="button" title="Back" aria-label="Back" class="rounded p-1 text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={() => core.closeEventForm()}>
          <ArrowLeft size={14} />
        </button>
        <span class="inline-block size-3 shrink-0 rounded-full" style={{ "background-color": core.form.colour }} />
        <span class="truncate text-[13px] font-semibold text-qm-fg-primary">{core.form.title || "Edit Event"}</span>
      </div>
      <div class="flex flex-1 flex-col gap-4 overflow-y-auto p-4">
        <Group label="Title">
          <TitleField variant="panel" />
        </Group>
        <div class="flex items-center justify-between">
          <span class="text-xs text-qm-fg-primary">All day</span>
          <button
            type="button"
            role="switch"
            aria-checked={core.form.allDay}
            aria-label="All day"
            class="relative h-5 w-9 rounded-full transition-colors"
            classList={{ "bg-qm-accent": core.form.allDay, "bg-qm-border": !core.form.allDay }}
            onClick={() => core.setForm("allDay", !core.form.allDay)}
          >
            <span class="absolute top-0.5 size-4 rounded-full bg-white transition-all" style={{ left: core.form.allDay ? "18px" : "2px" }} />
          </button>
        </div>
        <Group label={core.form.allDay ? "Date" : "Date & Time"} icon={<Clock size={10} />}>
          <DateField size="sm" quickPicks />
          <Show when={!core.form.allDay}>
            <TimeRow label="Start" which="start" />
            <TimeRow label="End" which="end" />
          </Show>
        </Group>
        <Group label="Location" icon={<MapPin size={10} />}>
          <LocationField icon={12} textSize={12} showIcon={false} />
        </Group>
        <Group label="Description" icon={<AlignLeft size={10} />}>
          <DescriptionField rows={4} placeholder="Add description or notes..." textSize={12} />
        </Group>
        <Group label="Repeat" icon={<Repeat size={10} />}>
          <RepeatSelect variant="panel" />
          <RepeatDetails variant="panel" />
        </Group>
        <Group label="Timezone" icon={<Clock size={10} />}>
          <TimezoneField size="md" minWidth={280} alignRight />
        </Group>
        <Show when={core.tags().length > 0}>
          <Group label="Tags" icon={<TagIcon size={10} />}>
            <TagChips textSize={11} dot={8} />
          </Group>
        </Show>
        <FormMessages />
      </div>
      <div class="flex flex-col gap-2 border-t border-qm-border p-3 pb-clear-timer">
        <div class="flex gap-2">
          <button
            type="button"
            class="flex-1 rounded-md bg-qm-accent px-3 py-1.5 text-xs font-medium text-qm-on-accent hover:bg-qm-accent-hover disabled:opacity-60"
            disabled={core.busy()}
            onClick={() => void core.saveEventForm()}
          >
            Save changes
          </button>
          <button type="button" class="flex-1 rounded-md border border-qm-border px-3 py-1.5 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={() => core.closeEventForm()}>
            Cancel
          </button>
        </div>
        <Show
          when={core.confirmDelete()}
          fallback={
            <button
              type="button"
              class="flex w-full items-center justify-center gap-1.5 rounded-md px-3 py-1.5 text-xs hover:bg-qm-bg-tertiary"
              style={{ color: "rgb(248 113 113)" }}
              onClick={() => core.setConfirmDelete(true)}
            >
              <Trash2 size={12} /> Delete event
            </button>
          }
        >
          <div class="flex gap-2">
            <button
              type="button"
              class="flex-1 rounded-md px-3 py-1.5 text-xs font-medium text-white"
              style={{ "background-color": "rgb(220 38 38)" }}
              onClick={() => void core.removeEvent(core.editingEvent()!.id)}
            >
              Confirm delete
            </button>
            <button type="button" class="flex-1 rounded-md border border-qm-border px-3 py-1.5 text-xs text-qm-fg-secondary" onClick={() => core.setConfirmDelete(false)}>
              Cancel
            </button>
          </div>
        </Show>
      </div>
    </div>
  );
};
