// The timer's settings, shown inside the expanded floating timer.
import { For, type JSX } from "solid-js";
import { useTimerContext } from "./TimerProvider";
import type { TimerSettings } from "./timer-state";

type NumericSetting = "focusMinutes" | "breakMinutes" | "longBreakMinutes" | "longBreakInterval";
type FlagSetting = "autoStartBreaks" | "autoStartFocus";

/** The steppers of the panel with the ranges the panel keeps; the model itself never clamps. */
export const TIMER_STEPPERS: ReadonlyArray<{ field: NumericSetting; label: string; min: number; max: number; suffix?: string }> = [
  { field: "focusMinutes", label: "Focus", min: 1, max: 120, suffix: "min" },
  { field: "breakMinutes", label: "Break", min: 1, max: 30, suffix: "min" },
  { field: "longBreakMinutes", label: "Long break", min: 1, max: 60, suffix: "min" },
  { field: "longBreakInterval", label: "Sessions until long break", min: 2, max: 10 },
];

const TIMER_SWITCHES: ReadonlyArray<{ field: FlagSetting; label: string }> = [
  { field: "autoStartBreaks", label: "Auto-start breaks" },
  { field: "autoStartFocus", label: "Auto-start focus" },
];

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

const stepButton =
  "flex h-6 w-6 items-center justify-center rounded-sm border border-qm-border-subtle text-qm-fg-secondary leading-none hover:bg-qm-accent-subtle hover:text-qm-fg-primary";

/** Steppers for the four lengths and switches for the two auto-start flags; each change applies at once. */
export function TimerSettingsPanel(): JSX.Element {
  const timer = useTimerContext();
  const settings = (): TimerSettings => timer.state().settings;

  return (
    <section class="mt-3 border-t border-qm-border-subtle pt-3 text-[13px]" aria-label="Timer settings">
      <h3 class="mb-2 text-xs font-semibold uppercase tracking-wide text-qm-fg-muted">Settings</h3>
      <For each={TIMER_STEPPERS}>
        {(s) => {
          const value = () => settings()[s.field];
          const step = (by: number) => timer.updateSettings({ [s.field]: clamp(value() + by, s.min, s.max) });
          return (
            <div class="flex items-center justify-between py-1">
              <span class="text-qm-fg-secondary">{s.label}</span>
              <div class="flex items-center gap-2">
                <button type="button" class={stepButton} aria-label={`Decrease ${s.label}`} onClick={() => step(-1)}>
                  −
                </button>
                <span class="w-14 text-center font-mono tabular-nums text-qm-fg-primary" data-setting={s.field}>
                  {value()}
                  {s.suffix ? ` ${s.suffix}` : ""}
                </span>
                <button type="button" class={stepButton} aria-label={`Increase ${s.label}`} onClick={() => step(1)}>
                  +
                </button>
              </div>
            </div>
          );
        }}
      </For>
      <For each={TIMER_SWITCHES}>
        {(s) => {
          const on = () => settings()[s.field] === true;
          return (
            <div class="flex items-center justify-between py-1">
              <span class="text-qm-fg-secondary">{s.label}</span>
              <button
                type="button"
                role="switch"
                aria-checked={on()}
                aria-label={s.label}
                class="relative h-5 w-9 rounded-full transition-colors"
                style={{ background: on() ? "var(--qm-accent-primary)" : "var(--qm-border-default)" }}
                onClick={() => timer.updateSettings({ [s.field]: !on() })}
              >
                <span
                  class="absolute top-0.5 h-4 w-4 rounded-full bg-white shadow-sm transition-[left]"
                  style={{ left: on() ? "18px" : "2px" }}
                />
              </button>
            </div>
          );
        }}
      </For>
    </section>
  );
}
