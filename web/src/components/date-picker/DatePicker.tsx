// The application's one date field: a text box for a date and a button that
// opens a Monday-first month popup with quick picks, laid over the page.
import CalendarIcon from "lucide-solid/icons/calendar";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import ChevronRight from "lucide-solid/icons/chevron-right";
import { createMemo, createSignal, For, onCleanup, Show, untrack, type Component } from "solid-js";
import { Portal } from "solid-js/web";
import { toDateKey } from "../../core/ids";
import {
  MONTH_NAMES,
  monthGrid,
  POPUP_WIDTH,
  popupPosition,
  QUICK_PICKS,
  readDateText,
  sameDay,
  shiftMonth,
  WEEKDAY_HEADINGS,
} from "./date-field";

/** Properties of `DatePicker`. */
export interface DatePickerProps {
  /** The date shown (only its local year, month and day), or null for none. */
  value: Date | null;
  /** Called with the picked, typed or cleared date. */
  onChange: (date: Date | null) => void;
  /** Shows "Today", "Tomorrow" and "Next Mon" under the grid unless false. */
  quickPicks?: boolean;
  /** "xs", "sm" or anything else for the default size. */
  size?: string;
  /** What a screen reader calls the date box ("Due date"). */
  label: string;
}

/** Text box width, text size, icon size and button padding by `size`. */
const SIZES: Record<string, { box: number; text: number; icon: number; pad: number }> = {
  xs: { box: 100, text: 10, icon: 11, pad: 4 },
  sm: { box: 110, text: 12, icon: 13, pad: 6 },
  default: { box: 120, text: 12, icon: 13, pad: 6 },
};

/**
 * The platform's date box without its own calendar indicator and spin buttons (`qm-date-box`
 * clips off Firefox's, which no pseudo-element reaches). Without a value and the focus its
 * segments are hidden: WebKit would draw today's date there, as if it were set.
 */
const DATE_BOX_CLASS =
  "qm-date-box bg-transparent px-1.5 py-0.5 text-qm-fg-primary outline-none [&::-webkit-calendar-picker-indicator]:hidden " +
  "[&::-webkit-inner-spin-button]:hidden [&[data-empty]:not(:focus)::-webkit-datetime-edit]:opacity-0";

/** Above every other layer of the page. */
const POPUP_Z_INDEX = 9999;

/**
 * A typed date is reported once the box has held it this long, or on leaving the box: the
 * engines take a digit typed within about a second as part of the same segment, so "2" typed
 * in the day may still become "29".
 */
export const TYPED_DATE_SETTLE_MS = 1000;

/** The date field; it keeps no state beyond its own popup. */
export const DatePicker: Component<DatePickerProps> = (props) => {
  const [open, setOpen] = createSignal(false);
  // The month on display starts at the value the field is made with.
  const start = untrack(() => props.value) ?? new Date();
  const [view, setView] = createSignal({ year: start.getFullYear(), month: start.getMonth() });
  const [position, setPosition] = createSignal({ top: 0, left: 0 });
  const sizes = () => SIZES[props.size ?? ""] ?? SIZES.default;
  let field!: HTMLDivElement;
  let popup: HTMLDivElement | undefined;
  // The day the box shows, written to it only when it is another day: writing the box's value
  // again, as a caller's fresh copy of the same date would, wipes the digits being typed into it.
  const shownDay = createMemo(() => toDateKey(props.value));

  const onOutsidePress = (e: MouseEvent) => {
    const target = e.target as Node | null;
    if (target && (field.contains(target) || popup?.contains(target))) return;
    close();
  };
  const close = () => {
    setOpen(false);
    document.removeEventListener("mousedown", onOutsidePress, true);
  };
  const openPopup = () => {
    const shown = props.value ?? new Date();
    setView({ year: shown.getFullYear(), month: shown.getMonth() });
    setPosition(popupPosition(field.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight }));
    setOpen(true);
    document.addEventListener("mousedown", onOutsidePress, true);
  };
  // What the box holds now, waiting to be reported: a complete date, or null for a clear.
  let pending: { date: Date | null } | null = null;
  let settleTimer: ReturnType<typeof setTimeout> | undefined;
  const cancelPending = () => {
    clearTimeout(settleTimer);
    pending = null;
  };
  const reportPending = () => {
    const typed = pending;
    cancelPending();
    if (typed && !sameDay(typed.date, props.value) && (typed.date !== null || props.value !== null)) props.onChange(typed.date);
  };
  onCleanup(() => {
    close();
    reportPending();
  });

  const pick = (e: MouseEvent, date: Date) => {
    e.stopPropagation();
    cancelPending();
    close();
    props.onChange(date);
  };

  const readBox = (box: HTMLInputElement) => {
    const date = readDateText(box.value, box.validity.badInput);
    pending = date === undefined ? null : { date };
  };
  // Engines differ in which events a keyboard edit sends: Chromium may send nothing at all for
  // the last deletion, or only a change while the box still calls itself half filled (it knows
  // better a task later). So every key read the box again as well, a task later; a box that has
  // lost the focus calls a half-deleted date empty, so only a focused box is read again.
  const onEdit = (box: HTMLInputElement) => {
    readBox(box);
    clearTimeout(settleTimer);
    settleTimer = setTimeout(reportPending, TYPED_DATE_SETTLE_MS);
    setTimeout(() => {
      if (document.activeElement === box) readBox(box);
    }, 0);
  };

  return (
    <div
      ref={field}
      class="inline-flex items-center gap-1 rounded-md border border-qm-border bg-qm-bg-primary"
      data-date-picker
      onClick={(e) => e.stopPropagation()}
    >
      <input
        type="date"
        aria-label={props.label}
        class={DATE_BOX_CLASS}
        style={{ "--date-box-width": `${sizes().box}px`, "font-size": `${sizes().text}px` }}
        value={shownDay()}
        data-empty={props.value ? undefined : ""}
        onInput={(e) => onEdit(e.currentTarget)}
        onChange={(e) => onEdit(e.currentTarget)}
        onBlur={reportPending}
        // The platform's own picker opens on these (Firefox's from its button, hidden but still
        // reached by Tab and Enter); the popup is the one picker, so Space opens it instead.
        onClick={(e) => e.preventDefault()}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            reportPending();
          } else if (e.key === " ") {
            e.preventDefault();
            if (!open()) openPopup();
          } else if (e.key === "Escape" && open()) {
            // Closes the popup only; with it closed, Escape is the page's (a dialog closes).
            e.preventDefault();
            close();
          }
        }}
        onKeyUp={(e) => {
          if (e.key !== "Enter" && e.key !== "Tab") onEdit(e.currentTarget);
        }}
      />
      <button
        type="button"
        title="Pick date"
        class="rounded-md text-qm-fg-muted hover:bg-[var(--qm-bg-quaternary)] hover:text-qm-fg-primary"
        style={{ padding: `${sizes().pad}px` }}
        onClick={() => (open() ? close() : openPopup())}
      >
        <CalendarIcon size={sizes().icon} />
      </button>
      <Show when={open()}>
        <Portal mount={document.body}>
          <div
            ref={popup}
            role="dialog"
            aria-label="Pick date"
            data-date-popup
            onKeyDown={(e) => {
              if (e.key !== "Escape") return;
              e.preventDefault();
              close();
              field.querySelector("input")?.focus();
            }}
            class="rounded-lg border border-qm-border bg-qm-bg-elevated p-2 text-qm-fg-primary shadow-lg"
            style={{
              position: "fixed",
              top: `${position().top}px`,
              left: `${position().left}px`,
              width: `${POPUP_WIDTH}px`,
              "z-index": POPUP_Z_INDEX,
            }}
            onClick={(e) => e.stopPropagation()}
          >
            <div class="mb-1 flex items-center justify-between">
              <button
                type="button"
                title="Previous month"
                class="rounded p-1 text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
                onClick={() => setView((v) => shiftMonth(v, -1))}
              >
                <ChevronLeft size={14} />
              </button>
              <span class="text-xs font-semibold" data-month-title>
                {MONTH_NAMES[view().month]} {view().year}
              </span>
              <button
                type="button"
                title="Next month"
                class="rounded p-1 text-qm-fg-muted hover:bg-qm-bg-tertiary hover:text-qm-fg-primary"
                onClick={() => setView((v) => shiftMonth(v, 1))}
              >
                <ChevronRight size={14} />
              </button>
            </div>
            <div class="grid grid-cols-7 gap-0.5 text-center">
              <For each={WEEKDAY_HEADINGS}>
                {(heading) => <span class="py-0.5 text-[10px] font-medium text-qm-fg-muted">{heading}</span>}
              </For>
              <For each={monthGrid(view().year, view().month)}>
                {(day) => (
                  <Show when={day} fallback={<span class="aspect-square" />}>
                    {(date) => <DayCell date={date()} value={props.value} onPick={pick} />}
                  </Show>
                )}
              </For>
            </div>
            <Show when={props.quickPicks !== false}>
              <div class="mt-2 flex gap-1 border-t border-qm-border-subtle pt-2">
                <For each={QUICK_PICKS}>
                  {(quick) => (
                    <button
                      type="button"
                      class="flex-1 rounded-md bg-qm-bg-tertiary px-1 py-1 text-[11px] text-qm-fg-secondary hover:bg-[var(--qm-bg-quaternary)] hover:text-qm-fg-primary"
                      onClick={(e) => pick(e, quick.pick(new Date()))}
                    >
                      {quick.label}
                    </button>
                  )}
                </For>
              </div>
            </Show>
          </div>
        </Portal>
      </Show>
    </div>
  );
};

/** One day of the grid: the selected day filled, today tinted, the rest plain. */
const DayCell: Component<{ date: Date; value: Date | null; onPick: (e: MouseEvent, date: Date) => void }> = (props) => {
  const selected = () => sameDay(props.date, props.value);
  const today = () => !selected() && sameDay(props.date, new Date());
  return (
    <button
      type="button"
      class="aspect-square rounded-md text-xs"
      classList={{
        "bg-qm-accent font-bold text-qm-on-accent": selected(),
        "text-qm-accent bg-[color-mix(in_srgb,var(--qm-accent-primary)_15%,transparent)] hover:bg-[color-mix(in_srgb,var(--qm-accent-primary)_25%,transparent)]":
          today(),
        "hover:bg-qm-bg-tertiary": !selected() && !today(),
      }}
      data-day={toDateKey(props.date)}
      data-selected={selected() ? "" : undefined}
      data-today={today() ? "" : undefined}
      onClick={(e) => props.onPick(e, props.date)}
    >
      {props.date.getDate()}
    </button>
  );
};

export default DatePicker;
