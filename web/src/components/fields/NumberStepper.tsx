// A whole-number field with minus and plus buttons and a clamped range.
import Minus from "lucide-solid/icons/minus";
import Plus from "lucide-solid/icons/plus";
import { createEffect, createSignal, type Component } from "solid-js";

/** Properties of `NumberStepper`. The owner keeps the value. */
export interface NumberStepperProps {
  value: number;
  /** Called with every new value, always within [min, max]. */
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  /** "xs", "sm", or anything else for the default size. */
  size?: string;
  class?: string;
}

const SIZES = {
  xs: { button: 16, icon: 8, width: 32, text: 10 },
  sm: { button: 20, icon: 10, width: 40, text: 11 },
  md: { button: 24, icon: 12, width: 48, text: 12 },
} as const;

/** `value` held within [min, max]. */
export function clampNumber(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/** A number box between a minus and a plus button. */
export const NumberStepper: Component<NumberStepperProps> = (props) => {
  const size = () => {
    const chosen = props.size;
    return chosen === "xs" || chosen === "sm" ? SIZES[chosen] : SIZES.md;
  };
  const min = () => props.min ?? 0;
  const max = () => props.max ?? Infinity;
  const step = () => props.step ?? 1;
  const clamp = (v: number) => clampNumber(v, min(), max());
  // eslint-disable-next-line solid/reactivity -- the first text only; edits and later values set it below
  const [text, setText] = createSignal(String(props.value));
  const [editing, setEditing] = createSignal(false);
  let input!: HTMLInputElement;

  createEffect(() => {
    const shown = String(props.value);
    if (!editing()) setText(shown);
  });

  const stepBy = (direction: 1 | -1) => {
    const next = clamp(props.value + direction * step());
    props.onChange(next);
    return next;
  };

  const buttonStyle = () => ({ width: `${size().button}px`, height: `${size().button}px` });

  return (
    <div
      data-testid="number-stepper"
      class={`inline-flex items-center gap-0.5 ${props.class ?? ""}`}
      onClick={(e) => e.stopPropagation()}
    >
      <button
        type="button"
        aria-label="Decrease"
        class="inline-flex items-center justify-center rounded border border-qm-border text-qm-fg-secondary hover:bg-qm-bg-tertiary disabled:opacity-40"
        style={buttonStyle()}
        disabled={props.value <= min()}
        onClick={() => stepBy(-1)}
      >
        <Minus size={size().icon} />
      </button>
      <input
        ref={input}
        type="text"
        inputMode="numeric"
        class="rounded border border-qm-border bg-qm-bg-primary text-center text-qm-fg-primary outline-none focus:border-qm-accent"
        style={{ width: `${size().width}px`, "font-size": `${size().text}px` }}
        value={text()}
        onInput={(e) => setText(e.currentTarget.value)}
        onFocus={(e) => {
          setEditing(true);
          e.currentTarget.select();
        }}
        onBlur={() => {
          const n = Number.parseInt(text(), 10);
          setEditing(false);
          if (!Number.isNaN(n)) props.onChange(clamp(n));
          setText(String(props.value));
        }}
        onKeyDown={(e) => {
          if (e.key === "ArrowUp" || e.key === "ArrowDown") {
            e.preventDefault();
            setText(String(stepBy(e.key === "ArrowUp" ? 1 : -1)));
          } else if (e.key === "Enter") {
            e.preventDefault();
            input.blur();
          } else if (e.key === "Escape") {
            e.preventDefault();
            setText(String(props.value));
            input.blur();
          }
        }}
      />
      <button
        type="button"
        aria-label="Increase"
        class="inline-flex items-center justify-center rounded border border-qm-border text-qm-fg-secondary hover:bg-qm-bg-tertiary disabled:opacity-40"
        style={buttonStyle()}
        disabled={props.value >= max()}
        onClick={() => stepBy(1)}
      >
        <Plus size={size().icon} />
      </button>
    </div>
  );
};

export default NumberStepper;
