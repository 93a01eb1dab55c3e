// The pieces of the event form that the dialog, the popover, the inline form
// and the edit panel each lay out in their own sizes.
import Clock from "lucide-solid/icons/clock";
import MapPin from "lucide-solid/icons/map-pin";
import Plus from "lucide-solid/icons/plus";
import { For, onMount, Show, type Component } from "solid-js";
import { DatePicker } from "../../components/date-picker/DatePicker";
import { NumberStepper } from "../../components/fields/NumberStepper";
import { TimePicker } from "../../components/fields/TimePicker";
import { Select } from "../../components/select/Select";
import { parseDateKey, toDateKey } from "../../core/ids";
import { useCalendar } from "./calendar-core";
import { REPEAT_END_OPTIONS, REPEAT_OPTIONS, repeatUnit, WEEKDAY_BUTTONS, type RepeatEnds, type RepeatFreq } from "./event-form";

/** Which rendering a piece is drawn for. */
export type FormVariant = "dialog" | "popover" | "inline" | "panel";

const px = (n: number) => `${n}px`;

/** The title field; in the dialog, popover and inline form it takes the focus and answers Enter and Escape. */
export const TitleField: Component<{ variant: FormVariant }> = (props) => {
  const core = useCalendar();
  let input!: HTMLInputElement;
  const keyed = () => props.variant !== "panel";
  onMount(() => {
    if (keyed()) input.focus();
  });
  return (
    <input
      ref={input}
      type="text"
      placeholder="Event title"
      aria-label="Event title"
      class="w-full rounded-md border border-qm-border bg-qm-bg-primary px-2 py-1.5 text-qm-fg-primary outline-none focus:border-qm-accent"
      style={{ "font-size": px(props.variant === "dialog" || props.variant === "panel" ? 13 : 12) }}
      value={core.form.title}
      onInput={(e) => core.setForm("title", e.currentTarget.value)}
      onKeyDown={(e) => {
        if (!keyed()) return;
        if (e.key === "Enter") {
          e.preventDefault();
          void core.saveEventForm();
        } else if (e.key === "Escape") {
          e.preventDefault();
          core.closeEventForm();
        }
      }}
    />
  );
};

/** The day of the event. */
export const DateField: Component<{ size?: string; quickPicks?: boolean }> = (props) => {
  const core = useCalendar();
  return (
    <DatePicker
      value={parseDateKey(core.form.date)}
      onChange={(d) => core.setForm("date", d ? toDateKey(d) : "")}
      label="Date"
      size={props.size}
      quickPicks={props.quickPicks}
    />
  );
};

/** The "All day" pill. */
export const AllDayToggle: Component<{ textSize: number }> = (props) => {
  const core = useCalendar();
  return (
    <button
      type="button"
      aria-pressed={core.form.allDay}
      class="rounded-full px-2 py-0.5 font-medium"
      classList={{
        "bg-qm-accent text-qm-on-accent": core.form.allDay,
        "bg-qm-bg-tertiary text-qm-fg-muted hover:bg-qm-border": !core.form.allDay,
      }}
      style={{ "font-size": px(props.textSize) }}
      onClick={() => core.setForm("allDay", !core.form.allDay)}
    >
      All day
    </button>
  );
};

/** Start and end of a timed event. */
export const TimeFields: Component<{ size: string; icon: number }> = (props) => {
  const core = useCalendar();
  return (
    <Show when={!core.form.allDay}>
      <span class="inline-flex items-center gap-1 text-qm-fg-muted">
        <Clock size={props.icon} />
        <TimePicker
          hour={core.form.startHour}
          minute={core.form.startMinute}
          onChangeHour={(h) => core.setForm("startHour", h)}
          onChangeMinute={(m) => core.setForm("startMinute", m)}
          format={core.settings().timeFormat}
          size={props.size}
          label="Start time"
        />
        <span aria-hidden="true">→</span>
        <TimePicker
          hour={core.form.endHour}
          minute={core.form.endMinute}
          onChangeHour={(h) => core.setForm("endHour", h)}
          onChangeMinute={(m) => core.setForm("endMinute", m)}
          format={core.settings().timeFormat}
          size={props.size}
          label="End time"
        />
      </span>
    </Show>
  );
};

/** One time field in a labelled row of the edit panel. */
export const TimeRow: Component<{ label: string; which: "start" | "end" }> = (props) => {
  const core = useCalendar();
  const start = () => props.which === "start";
  return (
    <div class="flex items-center gap-2">
      <span class="w-10 text-[11px] text-qm-fg-muted">{props.label}</span>
      <TimePicker
        hour={start() ? core.form.startHour : core.form.endHour}
        minute={start() ? core.form.startMinute : core.form.endMinute}
        onChangeHour={(h) => core.setForm(start() ? "startHour" : "endHour", h)}
        onChangeMinute={(m) => core.setForm(start() ? "startMinute" : "endMinute", m)}
        format={core.settings().timeFormat}
        size="sm"
        label={`${props.label} time`}
      />
    </div>
  );
};

/** The location, after a map pin. */
export const LocationField: Component<{ icon: number; textSize: number; showIcon?: boolean }> = (props) => {
  const core = useCalendar();
  return (
    <label class="flex items-center gap-1.5 text-qm-fg-muted">
      <Show when={props.showIcon !== false}>
        <MapPin size={props.icon} />
      </Show>
      <input
        type="text"
        placeholder="Add location"
        aria-label="Location"
        class="min-w-0 flex-1 rounded-md border border-qm-border bg-qm-bg-primary px-2 py-1 text-qm-fg-primary outline-none focus:border-qm-accent"
        style={{ "font-size": px(props.textSize) }}
        value={core.form.location}
        onInput={(e) => core.setForm("location", e.currentTarget.value)}
      />
    </label>
  );
};

/** The description. */
export const DescriptionField: Component<{ rows: number; placeholder: string; textSize: number }> = (props) => {
  const core = useCalendar();
  return (
    <textarea
      rows={props.rows}
      placeholder={props.placeholder}
      aria-label="Description"
      class="w-full resize-none rounded-md border border-qm-border bg-qm-bg-primary px-2 py-1 text-qm-fg-primary outline-none focus:border-qm-accent"
      style={{ "font-size": px(props.textSize) }}
      value={core.form.description}
      onInput={(e) => core.setForm("description", e.currentTarget.value)}
    />
  );
};

/** A chip per tag, in the order loaded; optionally the "New tag" chip after them. */
export const TagChips: Component<{ textSize: number; dot: number; newTag?: boolean }> = (props) => {
  const core = useCalendar();
  let field: HTMLInputElement | undefined;
  const closeField = () => core.setNewTag({ open: false, text: "" });
  return (
    <div class="flex flex-wrap items-center gap-1" data-testid="event-tag-chips">
      <For each={core.tags()}>
        {(tag) => {
          const selected = () => core.form.tagIds.includes(tag.id);
          return (
            <button
              type="button"
              aria-pressed={selected()}
              class="inline-flex items-center gap-1 rounded-full border px-2 py-0.5"
              classList={{
                "border-qm-accent bg-qm-accent-subtle text-qm-accent": selected(),
                "border-qm-border text-qm-fg-secondary hover:bg-qm-bg-tertiary": !selected(),
              }}
              style={{ "font-size": px(props.textSize) }}
              onClick={() => core.toggleFormTag(tag.id)}
            >
              <Show when={tag.color}>
                <span class="inline-block rounded-full" style={{ width: px(props.dot), height: px(props.dot), "background-color": tag.color! }} />
              </Show>
              {tag.name}
            </button>
          );
        }}
      </For>
      <Show when={props.newTag}>
        <Show
          when={core.newTag.open}
          fallback={
            <button
              type="button"
              class="inline-flex items-center gap-1 rounded-full border border-dashed border-qm-border px-2 py-0.5 text-qm-fg-muted hover:text-qm-fg-primary"
              style={{ "font-size": px(props.textSize) }}
              onClick={(e) => {
                e.stopPropagation();
                core.setNewTag("open", true);
                queueMicrotask(() => field?.focus());
              }}
            >
              <Plus size={props.textSize} /> New tag
            </button>
          }
        >
          <input
            ref={field}
            type="text"
            placeholder="Tag name"
            aria-label="Tag name"
            class="w-20 rounded-full border border-qm-accent bg-qm-bg-primary px-2 py-0.5 text-qm-fg-primary outline-none"
            style={{ "font-size": px(props.textSize) }}
            value={core.newTag.text}
            onInput={(e) => core.setNewTag("text", e.currentTarget.value)}
            onClick={(e) => e.stopPropagation()}
            onKeyDown={(e) => {
              e.stopPropagation();
              if (e.key === "Enter") {
                e.preventDefault();
                void core.createTagFromField();
              } else if (e.key === "Escape") {
                e.preventDefault();
                closeField();
              }
            }}
            onBlur={() => {
              // A pending Enter may still be creating the tag; leaving only closes an idle field.
              if (core.newTag.open) closeField();
            }}
          />
        </Show>
      </Show>
    </div>
  );
};

interface RepeatSizes {
  select: string;
  stepper: string;
  unitText: number;
  weekday: number;
  weekdayText: number;
  endsSelect: string;
  datePicker: string;
  quickPicks: boolean;
}

const REPEAT_SIZES: Record<FormVariant, RepeatSizes> = {
  dialog: { select: "sm", stepper: "sm", unitText: 11, weekday: 28, weekdayText: 10, endsSelect: "sm", datePicker: "sm", quickPicks: true },
  panel: { select: "md", stepper: "sm", unitText: 11, weekday: 28, weekdayText: 10, endsSelect: "sm", datePicker: "sm", quickPicks: true },
  popover: { select: "sm", stepper: "xs", unitText: 10, weekday: 20, weekdayText: 8, endsSelect: "xs", datePicker: "xs", quickPicks: false },
  inline: { select: "xs", stepper: "xs", unitText: 10, weekday: 20, weekdayText: 8, endsSelect: "xs", datePicker: "xs", quickPicks: false },
};

/** The repeat choice alone. */
export const RepeatSelect: Component<{ variant: FormVariant }> = (props) => {
  const core = useCalendar();
  return (
    <Select
      value={core.form.repeatFreq}
      options={REPEAT_OPTIONS}
      onChange={(v) => core.setForm("repeatFreq", v as RepeatFreq)}
      size={REPEAT_SIZES[props.variant].select}
    />
  );
};

/** The details of a chosen repeat: interval, weekdays, and how it ends. */
export const RepeatDetails: Component<{ variant: FormVariant }> = (props) => {
  const core = useCalendar();
  const sizes = () => REPEAT_SIZES[props.variant];
  return (
    <Show when={core.form.repeatFreq !== "none"}>
      <div class="flex flex-col gap-2 text-qm-fg-muted" style={{ "font-size": px(sizes().unitText) }}>
        <div class="flex items-center gap-1.5">
          <span>Every</span>
          <NumberStepper
            value={core.form.repeatInterval}
            onChange={(v) => core.setForm("repeatInterval", v)}
            min={1}
            max={99}
            size={sizes().stepper}
          />
          <span>{repeatUnit(core.form.repeatFreq)}</span>
        </div>
        <Show when={core.form.repeatFreq === "WEEKLY"}>
          <div class="flex gap-1" role="group" aria-label="Weekdays">
            <For each={WEEKDAY_BUTTONS}>
              {(day) => {
                const on = () => core.form.repeatByDay.includes(day.code);
                return (
                  <button
                    type="button"
                    aria-pressed={on()}
                    aria-label={day.code}
                    class="inline-flex items-center justify-center rounded-full font-medium"
                    classList={{ "bg-qm-accent text-qm-on-accent": on(), "bg-qm-bg-tertiary text-qm-fg-secondary hover:bg-qm-border": !on() }}
                    style={{ width: px(sizes().weekday), height: px(sizes().weekday), "font-size": px(sizes().weekdayText) }}
                    onClick={() =>
                      core.setForm("repeatByDay", (days) => (days.includes(day.code) ? days.filter((d) => d !== day.code) : [...days, day.code]))
                    }
                  >
                    {day.label}
                  </button>
                );
              }}
            </For>
          </div>
        </Show>
        <div class="flex flex-wrap items-center gap-1.5">
          <span>Ends</span>
          <Select
            value={core.form.repeatEnds}
            options={REPEAT_END_OPTIONS}
            onChange={(v) => core.setForm("repeatEnds", v as RepeatEnds)}
            size={sizes().endsSelect}
            width="auto"
          />
          <Show when={core.form.repeatEnds === "count"}>
            <NumberStepper
              value={core.form.repeatCount}
              onChange={(v) => core.setForm("repeatCount", v)}
              min={1}
              max={999}
              size={sizes().stepper}
            />
            <span>times</span>
          </Show>
          <Show when={core.form.repeatEnds === "until"}>
            <DatePicker
              value={parseDateKey(core.form.repeatUntil)}
              onChange={(d) => core.setForm("repeatUntil", d ? toDateKey(d) : "")}
              label="Repeat until"
              size={sizes().datePicker}
              quickPicks={sizes().quickPicks}
            />
          </Show>
        </div>
      </div>
    </Show>
  );
};

/** The event's time zone. */
export const TimezoneField: Component<{ size: string; minWidth: number; alignRight?: boolean }> = (props) => {
  const core = useCalendar();
  return (
    <Select
      value={core.form.timezone}
      options={core.timezoneOptions}
      onChange={(zone) => core.setForm("timezone", zone)}
      size={props.size}
      searchable
      minDropdownWidth={props.minWidth}
      dropdownAlign={props.alignRight ? "right" : undefined}
    />
  );
};

/** What the form must tell: that a series changes as a whole, and a failed save or delete. */
export const FormMessages: Component = () => {
  const core = useCalendar();
  return (
    <>
      <Show when={core.editingEvent()?.recurrence}>
        <p class="text-[11px] text-qm-fg-muted" data-testid="series-notice">
          Changes apply to every occurrence of this repeating event. A new day or time moves the whole series, its
          weekdays with it, by as much.
        </p>
      </Show>
      <Show when={core.formError()}>
        <p role="alert" class="text-[11px] font-medium" style={{ color: "rgb(239 68 68)" }}>
          {core.formError()}
        </p>
      </Show>
    </>
  );
};

/** The small forms' buttons: save (ignored while a save runs) and cancel. */
export const SaveAndCancel: Component<{ saveLabel: string }> = (props) => {
  const core = useCalendar();
  return (
    <div class="flex gap-2">
      <button
        type="button"
        class="rounded-md bg-qm-accent px-3 py-1 text-xs font-medium text-qm-on-accent hover:bg-qm-accent-hover disabled:opacity-60"
        disabled={core.busy()}
        onClick={() => void core.saveEventForm()}
      >
        {props.saveLabel}
      </button>
      <button type="button" class="rounded-md px-3 py-1 text-xs text-qm-fg-secondary hover:bg-qm-bg-tertiary" onClick={() => core.closeEventForm()}>
        Cancel
      </button>
    </div>
  );
};
