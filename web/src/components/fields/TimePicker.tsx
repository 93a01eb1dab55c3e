// A time-of-day field: typed text in several forms, or a pick from the half hours.
import ChevronDown from "lucide-solid/icons/chevron-down";
import { batch, createEffect, createSignal, For, onCleanup, onMount, Show, type Component } from "solid-js";
import { Portal } from "solid-js/web";
import { formatTimeText, parseTimeText, TIME_SLOTS, type TimeOfDay } from "./time-text";

/** Properties of `TimePicker`. The owner keeps the value. */
export interface TimePickerProps {
  hour: number;
  minute: number;
  /** Called before `onChangeMinute` for every committed change; both run in one batch. */
  onChangeHour: (hour: number) => void;
  onChangeMinute: (minute: number) => void;
  /** "24h", or anything else for the 12-hour dial. */
  format?: string;
  /** "xs", "sm", or anything else for the default size. */
  size?: string;
  class?: string;
  /** What a screen reader calls the box ("Start time"). */
  label: string;
}

interface TimePickerSize {
  width: number;
  text: number;
  icon: number;
  rowText: number;
  rowPadX: number;
  rowPadY: number;
  /** Row height the list's first scroll assumes. */
  rowHeight: number;
}

const SIZES: Record<"xs" | "sm" | "md", TimePickerSize> = {
  xs: { width: 68, text: 10, icon: 8, rowText: 10, rowPadX: 8, rowPadY: 2, rowHeight: 22 },
  sm: { width: 80, text: 11, icon: 9, rowText: 10, rowPadX: 10, rowPadY: 4, rowHeight: 24 },
  md: { width: 100, text: 12, icon: 10, rowText: 11, rowPadX: 12, rowPadY: 6, rowHeight: 28 },
};

/** The size table entry of a `size` property. */
export function timePickerSize(size: string | undefined): TimePickerSize {
  return size === "xs" || size === "sm" ? SIZES[size] : SIZES.md;
}

const LIST_GAP = 4;
const LIST_MIN_WIDTH = 90;
const LIST_MAX_WIDTH = 120;
const LIST_MAX_HEIGHT = 176;
// Leaves a few rows above the value's hour visible when the list opens.
const LIST_SCROLL_LEAD = 60;

/** Where the list opens for a box at `rect`. */
export function timeListPlacement(rect: { bottom: number; left: number; width: number }) {
  return {
    top: rect.bottom + LIST_GAP,
    left: rect.left,
    width: Math.min(Math.max(rect.width, LIST_MIN_WIDTH), LIST_MAX_WIDTH),
  };
}

/** The list's first scroll offset for a value: its whole hour's row near the top, 0 for the first row. */
export function timeListScroll(value: TimeOfDay, rowHeight: number): number {
  const index = TIME_SLOTS.findIndex((s) => s.hour === value.hour && s.minute <= value.minute);
  return index > 0 ? Math.max(0, index * rowHeight - LIST_SCROLL_LEAD) : 0;
}

/** A time-of-day text box with a drop-down list of the 48 half hours. */
export const TimePicker: Component<TimePickerProps> = (props) => {
  const size = () => timePickerSize(props.size);
  const valueText = () => formatTimeText(props.hour, props.minute, props.format);
  const [text, setText] = createSignal(valueText());
  const [editing, setEditing] = createSignal(false);
  const [open, setOpen] = createSignal(false);
  const [place, setPlace] = createSignal({ top: 0, left: 0, width: LIST_MIN_WIDTH });
  let box!: HTMLDivElement;
  let input!: HTMLInputElement;
  let list: HTMLDivElement | undefined;

  createEffect(() => {
    const shown = valueText();
    if (!editing()) setText(shown);
  });

  // Hour and minute land as one change, so an owner's checks never see half a time.
  const apply = (t: TimeOfDay) =>
    batch(() => {
      props.onChangeHour(t.hour);
      props.onChangeMinute(t.minute);
    });

  const openList = () => {
    const rect = box.getBoundingClientRect();
    setPlace(timeListPlacement(rect));
    setOpen(true);
    const scroll = timeListScroll({ hour: props.hour, minute: props.minute }, size().rowHeight);
    setTimeout(() => {
      if (list && scroll > 0) list.scrollTop = scroll;
    }, 0);
  };

  const commit = () => {
    const parsed = parseTimeText(text());
    setEditing(false);
    if (parsed) {
      apply(parsed);
      // The owner may have corrected the value: the box shows what it holds now.
      setText(valueText());
    } else {
      setText(valueText());
    }
  };

  const choose = (slot: TimeOfDay) => {
    apply(slot);
    setText(valueText());
    setOpen(false);
  };

  onMount(() => {
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node | null;
      if (target && (box.contains(target) || list?.contains(target))) return;
      setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    onCleanup(() => document.removeEventListener("mousedown", onPress));
  });

  return (
    <div
      ref={box}
      data-testid="time-picker"
      class={`inline-flex items-center rounded-md border bg-qm-bg-primary ${props.class ?? ""}`}
      classList={{ "border-qm-accent": editing() || open(), "border-qm-border": !(editing() || open()) }}
      style={{ width: `${size().width}px` }}
    >
      <input
        ref={input}
        type="text"
        aria-label={props.label}
        class="min-w-0 flex-1 bg-transparent py-0.5 pl-1 text-qm-fg-primary outline-none"
        style={{ "font-size": `${size().text}px` }}
        value={text()}
        onInput={(e) => setText(e.currentTarget.value)}
        onFocus={(e) => {
          setEditing(true);
          e.currentTarget.select();
          openList();
        }}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            setOpen(false);
            input.blur();
          } else if (e.key === "Escape") {
            // The first Escape puts the value back and closes the list; with the list closed,
            // Escape is the page's (a dialog closes).
            setText(valueText());
            if (open()) {
              e.preventDefault();
              setOpen(false);
            }
          }
        }}
      />
      <button
        type="button"
        tabIndex={-1}
        aria-label="Show times"
        class="shrink-0 pr-1 text-qm-fg-muted hover:text-qm-fg-primary"
        onClick={(e) => {
          e.stopPropagation();
          if (open()) setOpen(false);
          else openList();
        }}
      >
        <ChevronDown size={size().icon} />
      </button>
      <Show when={open()}>
        <Portal>
          <div
            ref={list}
            role="listbox"
            aria-label={props.label}
            data-testid="time-picker-list"
            class="fixed overflow-y-auto rounded-md border border-qm-border bg-qm-bg-elevated py-1 shadow-lg"
            style={{
              top: `${place().top}px`,
              left: `${place().left}px`,
              width: `${place().width}px`,
              "max-height": `${LIST_MAX_HEIGHT}px`,
              "z-index": 2147483000,
            }}
          >
            <For each={TIME_SLOTS}>
              {(slot) => {
                const current = () => slot.hour === props.hour && slot.minute === props.minute;
                return (
                  <button
                    type="button"
                    role="option"
                    aria-selected={current()}
                    class="block w-full text-left hover:bg-qm-bg-tertiary"
                    classList={{ "bg-qm-accent-subtle font-medium text-qm-accent": current(), "text-qm-fg-primary": !current() }}
                    style={{
                      "font-size": `${size().rowText}px`,
                      padding: `${size().rowPadY}px ${size().rowPadX}px`,
                    }}
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={() => choose(slot)}
                  >
                    {formatTimeText(slot.hour, slot.minute, props.format)}
                  </button>
                );
              }}
            </For>
          </div>
        </Portal>
      </Show>
    </div>
  );
};

export default TimePicker;
