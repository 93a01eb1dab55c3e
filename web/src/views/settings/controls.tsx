// The small controls of the Settings page: switch, slider and segmented buttons.
import { For, Show, type Component, type JSX } from "solid-js";

/** Properties of `Toggle`. */
export interface ToggleProps {
  value: boolean;
  onChange: (value: boolean) => void;
  /** Accessible name of the switch (the row's label). */
  label?: string;
}

/** A 40 × 24 px switch; a click hands onChange the opposite value. */
export const Toggle: Component<ToggleProps> = (props) => (
  <button
    type="button"
    role="switch"
    aria-checked={props.value}
    aria-label={props.label}
    class="relative inline-flex h-6 w-10 shrink-0 items-center rounded-full transition-colors"
    classList={{ "bg-qm-accent": props.value, "bg-qm-border": !props.value }}
    onClick={() => props.onChange(!props.value)}
  >
    <span
      class="absolute top-1 size-4 rounded-full bg-white shadow-sm transition-[left]"
      style={{ left: props.value ? "20px" : "4px" }}
    />
  </button>
);

/** Properties of `Slider`. */
export interface SliderProps {
  value: number;
  min: number;
  max: number;
  /** 1 when absent. */
  step?: number;
  /** The value as shown beside the track. */
  format: (value: number) => string;
  onChange: (value: number) => void;
  label?: string;
}

/** The formatted value and a 112 px track; reports a number on every movement, not only on release. */
export const Slider: Component<SliderProps> = (props) => {
  const percent = () => ((props.value - props.min) / (props.max - props.min)) * 100;
  return (
    <div class="flex items-center gap-3">
      <span class="w-10 text-right text-xs tabular-nums text-qm-fg-secondary" data-testid="slider-value">
        {props.format(props.value)}
      </span>
      <div class="relative h-3.5 w-28">
        <div class="absolute inset-x-0 top-1/2 h-1 -translate-y-1/2 rounded-full bg-qm-border" />
        <div class="absolute left-0 top-1/2 h-1 -translate-y-1/2 rounded-full bg-qm-accent" style={{ width: `${percent()}%` }} />
        <input
          type="range"
          aria-label={props.label}
          class="peer absolute inset-0 h-full w-full cursor-pointer opacity-0"
          min={props.min}
          max={props.max}
          step={props.step ?? 1}
          value={props.value}
          onInput={(e) => props.onChange(Number(e.currentTarget.value))}
        />
        {/* The input itself is transparent: the knob shows where keys move the value. */}
        <div
          class="pointer-events-none absolute top-1/2 size-3.5 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-qm-accent bg-qm-bg-primary peer-focus-visible:ring-2 peer-focus-visible:ring-qm-accent peer-focus-visible:ring-offset-2 peer-focus-visible:ring-offset-qm-bg-primary"
          style={{ left: `${percent()}%` }}
          data-testid="slider-knob"
        />
      </div>
    </div>
  );
};

/** One button of a `SegmentedControl`. */
export interface SegmentOption<T extends string> {
  value: T;
  label: string;
  icon?: JSX.Element;
}

/** Properties of `SegmentedControl`. */
export interface SegmentedControlProps<T extends string> {
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
  label?: string;
}

/** Joined buttons in one rounded box; the chosen one is filled with the accent. */
export function SegmentedControl<T extends string>(props: SegmentedControlProps<T>): JSX.Element {
  return (
    <div role="group" aria-label={props.label} class="inline-flex overflow-hidden rounded-md border border-qm-border">
      <For each={props.options}>
        {(option, index) => (
          <button
            type="button"
            aria-pressed={option.value === props.value}
            class="inline-flex items-center gap-1.5 px-3 py-1.5 text-xs font-medium transition-colors"
            classList={{
              "bg-qm-accent text-qm-on-accent": option.value === props.value,
              "text-qm-fg-secondary hover:bg-qm-bg-tertiary": option.value !== props.value,
              "border-l border-qm-border": index() > 0,
            }}
            onClick={() => props.onChange(option.value)}
          >
            <Show when={option.icon}>{option.icon}</Show>
            {option.label}
          </button>
        )}
      </For>
    </div>
  );
}
