// The floating focus timer, mounted once by the frame: a pill while collapsed,
// a card with the controls and the settings panel while expanded.
import { createEffect, createMemo, createSignal, For, Show, untrack, type JSX } from "solid-js";
import Clock from "lucide-solid/icons/clock";
import Settings from "lucide-solid/icons/settings";
import Minimize2 from "lucide-solid/icons/minimize-2";
import SquareCheck from "lucide-solid/icons/square-check";
import X from "lucide-solid/icons/x";
import RotateCcw from "lucide-solid/icons/rotate-ccw";
import SkipForward from "lucide-solid/icons/skip-forward";
import { useTimerContext } from "./TimerProvider";
import { TimerSettingsPanel } from "./TimerSettingsPanel";
import { MODE_COLORS, MODE_LABELS, MODE_TEXT_COLORS, type TimerStatus } from "./timer-state";

/** The dot's breathing, defined here so the widget does not depend on the utility sheet's animations. */
const PULSE_KEYFRAMES = "@keyframes pulse{0%,100%{opacity:1}50%{opacity:.5}}";

/** A stored interval is not checked; never draw an absurd number of dots. */
const MAX_DOTS = 100;

const iconButton =
  "flex h-7 w-7 items-center justify-center rounded-sm text-qm-fg-muted hover:bg-qm-accent-subtle hover:text-qm-fg-primary";

/** Label of the main button for each status. */
const MAIN_LABELS: Record<TimerStatus, string> = {
  running: "Pause",
  idle: "Start",
  completed: "Continue",
  paused: "Resume",
};

/** The timer widget present on every page; reads and drives the timer through `useTimerContext`. */
export function FloatingTimer(): JSX.Element {
  const timer = useTimerContext();
  const status = createMemo(() => timer.state().status);
  const mode = createMemo(() => timer.state().mode);
  const color = () => MODE_COLORS[mode()];

  // Shown expanded when the page comes back mid-period; afterwards it opens on
  // every departure from idle and the settings close on every return to it.
  const [expanded, setExpanded] = createSignal(untrack(status) !== "idle");
  const [settingsOpen, setSettingsOpen] = createSignal(false);
  let previous = untrack(status);
  createEffect(() => {
    const now = status();
    if (now === previous) return;
    if (now === "idle") setSettingsOpen(false);
    else if (previous === "idle") setExpanded(true);
    previous = now;
  });

  // The bar measures the period being timed, so a settings change mid-period cannot push it past either end.
  const barPercent = () => (status() === "idle" ? 0 : Math.min(100, Math.max(0, timer.progress() * 100)));
  const dots = () => {
    const n = Math.floor(Number(timer.state().settings.longBreakInterval));
    return Array.from({ length: Number.isFinite(n) ? Math.min(MAX_DOTS, Math.max(0, n)) : 0 }, (_, i) => i);
  };

  const onMain = () => (timer.isRunning() ? timer.pause() : timer.start());

  // The keyboard follows the user's own opening and closing: into the card, back to the pill.
  // A card that opens by itself (a task's timer started) leaves the focus where it is.
  let pill: HTMLButtonElement | undefined;
  let card: HTMLDivElement | undefined;
  let mainButton: HTMLButtonElement | undefined;
  const openCard = () => {
    setExpanded(true);
    mainButton?.focus();
  };
  const closeCard = () => {
    const hadFocus = card?.contains(document.activeElement) === true;
    setExpanded(false);
    if (hadFocus) pill?.focus();
  };

  return (
    <div class="floating-timer pointer-events-none fixed right-5 bottom-[76px] z-50 flex flex-col items-end gap-2 md:bottom-5">
      <style>{PULSE_KEYFRAMES}</style>
      <Show
        when={expanded()}
        fallback={
          <button
            ref={pill}
            type="button"
            title="Open timer"
            aria-expanded="false"
            aria-label={status() === "idle" ? "Timer" : `Timer ${timer.display()}${status() === "paused" ? " Paused" : ""}`}
            class="pointer-events-auto flex items-center gap-2 rounded-full border border-qm-border-subtle bg-qm-bg-elevated px-3 py-1.5 text-[13px] text-qm-fg-primary shadow-md hover:border-qm-border"
            onClick={openCard}
          >
            <Show
              when={status() !== "idle"}
              fallback={
                <>
                  <Clock size={14} aria-hidden="true" />
                  <span>Timer</span>
                </>
              }
            >
              <span
                class="inline-block h-2.5 w-2.5 rounded-full"
                data-pulsing={status() === "running" ? "true" : undefined}
                style={{ background: color(), animation: status() === "running" ? "pulse 2s ease-in-out infinite" : "none" }}
              />
              <span class="font-mono text-[13px] tabular-nums">{timer.display()}</span>
              <Show when={status() === "paused"}>
                <span class="text-qm-fg-muted">Paused</span>
              </Show>
            </Show>
          </button>
        }
      >
        <div
          ref={card}
          role="group"
          aria-label="Focus timer"
          class="pointer-events-auto w-[280px] rounded-lg border border-qm-border-subtle bg-qm-bg-elevated p-4 text-qm-fg-primary shadow-lg"
          onKeyDown={(e) => {
            if (e.key !== "Escape" || e.defaultPrevented) return;
            e.preventDefault();
            closeCard();
          }}
        >
          <div class="flex items-center gap-2">
            <span class="text-xs font-semibold uppercase tracking-wide" style={{ color: color() }}>
              {MODE_LABELS[mode()]}
            </span>
            <Show when={status() !== "idle"}>
              <span class="font-mono text-xs tabular-nums text-qm-fg-muted" data-testid="timer-count">
                {timer.state().completedSessions}/{timer.state().settings.longBreakInterval}
              </span>
            </Show>
            <span class="flex-1" />
            <button
              type="button"
              title="Timer settings"
              aria-expanded={settingsOpen()}
              class={iconButton}
              onClick={() => setSettingsOpen(!settingsOpen())}
            >
              <Settings size={14} aria-hidden="true" />
            </button>
            <button type="button" title="Minimize" class={iconButton} onClick={closeCard}>
              <Minimize2 size={14} aria-hidden="true" />
            </button>
          </div>

          <Show when={timer.state().taskId !== null && timer.state().taskId !== undefined}>
            <div class="mt-2 flex items-center gap-2 rounded-sm bg-qm-bg-tertiary px-2 py-1 text-[13px]">
              <SquareCheck size={14} class="shrink-0 text-qm-fg-muted" aria-hidden="true" />
              <span class="min-w-0 flex-1 truncate" data-testid="timer-task">
                {timer.state().taskTitle}
              </span>
              <button type="button" title="Unlink task" class={iconButton} onClick={() => timer.unlinkTask()}>
                <X size={12} aria-hidden="true" />
              </button>
            </div>
          </Show>

          <div
            class="mt-3 h-1 overflow-hidden rounded-full bg-qm-border-subtle"
            role="progressbar"
            aria-label={`${MODE_LABELS[mode()]} progress`}
            aria-valuetext={status() === "idle" ? "Not started" : `${timer.display()} left`}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(barPercent())}
          >
            <div class="h-full rounded-full" style={{ width: `${barPercent()}%`, background: color(), transition: "width .5s linear" }} />
          </div>

          <div class="mt-3 text-center font-mono text-[36px] leading-none tabular-nums" data-testid="timer-display">
            {timer.display()}
          </div>

          <div class="mt-3 flex justify-center gap-1.5" data-testid="timer-dots">
            <For each={dots()}>
              {(i) => (
                <span
                  class="inline-block h-2 w-2 rounded-full"
                  data-filled={i < timer.state().completedSessions ? "true" : "false"}
                  style={{ background: i < timer.state().completedSessions ? MODE_COLORS.focus : "var(--qm-fg-muted)" }}
                />
              )}
            </For>
          </div>

          <div class="mt-3 flex items-center justify-center gap-2">
            <Show when={status() !== "idle"}>
              <button type="button" title="Reset" class={iconButton} onClick={() => timer.reset()}>
                <RotateCcw size={16} aria-hidden="true" />
              </button>
            </Show>
            <button
              ref={mainButton}
              type="button"
              class="min-w-[96px] rounded-md px-4 py-1.5 text-sm font-medium shadow-sm hover:opacity-90"
              style={{ background: color(), color: MODE_TEXT_COLORS[mode()] }}
              onClick={onMain}
            >
              {MAIN_LABELS[status()] ?? "Start"}
            </button>
            <Show when={status() === "running" || status() === "paused"}>
              <button type="button" title="Skip to next" class={iconButton} onClick={() => timer.skip()}>
                <SkipForward size={16} aria-hidden="true" />
              </button>
            </Show>
          </div>

          <Show when={settingsOpen()}>
            <TimerSettingsPanel />
          </Show>
        </div>
      </Show>
    </div>
  );
}
