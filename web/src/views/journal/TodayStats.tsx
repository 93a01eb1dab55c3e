// The counts bar on today's page: streak, tasks completed and minutes focused.
import CircleCheck from "lucide-solid/icons/circle-check";
import Flame from "lucide-solid/icons/flame";
import Timer from "lucide-solid/icons/timer";
import { createEffect, createSignal, on, onCleanup, Show, type Component } from "solid-js";
import { onWindowEvent } from "../../core/events";
import { useStore } from "../../core/store-context";
import { focusMinutes, loadDayCounts, type DayCounts } from "./day-counts";
import { reportFailure } from "../../core/report-failure";
import { whenIdle } from "../../core/when-idle";

/**
 * The counts bar. Read once when the store is ready and the page idle (the streak reads the
 * whole activity log, which must not hold up the journal or the next view); a focus period
 * completed while it is shown adds its time at once (the activity it records is read on the
 * next visit).
 */
export const TodayStats: Component = () => {
  const store = useStore();
  const [counts, setCounts] = createSignal<DayCounts | null>(null);
  const leaving = new AbortController();
  onCleanup(() => leaving.abort());

  createEffect(
    on(store.ready, (ready) => {
      if (!ready) return;
      const now = new Date();
      whenIdle()
        .then(() => (leaving.signal.aborted ? null : loadDayCounts(store.provider(), now, undefined, leaving.signal)))
        .then((c) => c && !leaving.signal.aborted && setCounts(c))
        .catch((error: unknown) => reportFailure("Loading today's counts", error, { notice: false }));
    }),
  );

  onWindowEvent("qm:focus-complete", (detail) => {
    const seconds = detail?.durationSeconds;
    if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds <= 0) return;
    setCounts((c) => (c ? { ...c, focusSeconds: c.focusSeconds + seconds } : c));
  });

  const minutes = () => focusMinutes(counts()?.focusSeconds ?? 0);

  return (
    <Show when={counts()}>
      {(c) => (
        <div class="flex items-center gap-3 text-[12px] text-qm-fg-muted" data-testid="today-stats">
          <span class="flex items-center gap-1" title={`${c().streak} day streak`} data-testid="stat-streak">
            <span classList={{ "text-orange-500": c().streak > 0 }}>
              <Flame size={14} />
            </span>
            <span classList={{ "font-bold text-qm-fg-primary": c().streak > 0 }}>{c().streak}</span>
          </span>
          <span class="flex items-center gap-1" title={`${c().tasksCompleted} tasks completed today`} data-testid="stat-tasks">
            <span class="text-green-500">
              <CircleCheck size={14} />
            </span>
            {c().tasksCompleted}
          </span>
          <Show when={minutes() > 0}>
            <span class="flex items-center gap-1" title={`${minutes()} minutes focused today`} data-testid="stat-focus">
              <span class="text-blue-500">
                <Timer size={14} />
              </span>
              {`${minutes()}m`}
            </span>
          </Show>
        </div>
      )}
    </Show>
  );
};

