// What the week and day grids share: the hour lines and labels, the now-line
// and the first scroll.
import { createMemo, For, onCleanup, onMount, type Component, type JSX } from "solid-js";
import type { EventOccurrence } from "../../core/recurrence";
import { blockGeometry, HOUR_HEIGHT, type BlockGeometry } from "./block-geometry";
import { eventColor, eventTint } from "./event-colors";

/** Width of the hour-label gutter. */
export const GUTTER = 56;
/** Scroll offset of a grid whose days do not include today. */
export const DEFAULT_GRID_SCROLL = 352;
// The first scroll waits for the grid to be laid out.
const FIRST_SCROLL_DELAY_MS = 50;

/** The hour labels and lines of a 24-hour grid (hour 0 has no label). */
export const HourLines: Component<{ formatHour: (hour: number) => string }> = (props) => (
  <For each={Array.from({ length: 24 }, (_, h) => h)}>
    {(hour) => (
      <>
        <div
          class="pointer-events-none absolute right-0 border-b border-qm-border-subtle"
          style={{ top: `${hour * HOUR_HEIGHT}px`, height: `${HOUR_HEIGHT}px`, left: `${GUTTER}px` }}
        />
        {hour > 0 && (
          <div
            class="pointer-events-none absolute bg-qm-bg-primary pr-2 text-right text-[10px] leading-[14px] text-qm-fg-muted"
            style={{ top: `${hour * HOUR_HEIGHT - 7}px`, left: "0px", width: "52px" }}
          >
            {props.formatHour(hour)}
          </div>
        )}
      </>
    )}
  </For>
);

/** The red line at a moment's time of day. */
export const NowLine: Component<{ moment: Date; left: number | string; testId?: string }> = (props) => {
  const top = () => ((props.moment.getHours() * 60 + props.moment.getMinutes()) / 60) * HOUR_HEIGHT;
  return (
    <div
      class="pointer-events-none absolute right-0"
      data-testid={props.testId ?? "now-line"}
      style={{ top: `${top() - 1}px`, left: typeof props.left === "number" ? `${props.left}px` : props.left, height: "2px", "background-color": "rgb(239 68 68)", "z-index": 10 }}
    >
      <span class="absolute rounded-full" style={{ width: "10px", height: "10px", left: "-5px", top: "-4px", "background-color": "rgb(239 68 68)" }} />
    </div>
  );
};

/** The first scroll offset of a grid: near now when today is shown, else the default. */
export function firstGridScroll(showsToday: boolean, now: Date, visibleHeight: number): number {
  if (!showsToday) return DEFAULT_GRID_SCROLL;
  return Math.max(0, (now.getHours() + now.getMinutes() / 60) * HOUR_HEIGHT - visibleHeight / 3);
}

/** Scrolls `el` once, shortly after mounting. */
export function scrollOnceAfterMount(el: () => HTMLElement, offset: (el: HTMLElement) => number): void {
  onMount(() => {
    const timer = setTimeout(() => {
      const target = el();
      target.scrollTop = offset(target);
    }, FIRST_SCROLL_DELAY_MS);
    onCleanup(() => clearTimeout(timer));
  });
}

/** Scrolls a form into view shortly after it shows. */
export function revealAfterShow(el: () => HTMLElement | undefined): void {
  onMount(() => {
    const timer = setTimeout(() => el()?.scrollIntoView({ block: "nearest", behavior: "smooth" }), 20);
    onCleanup(() => clearTimeout(timer));
  });
}

/** Properties of `TimedBlock`. */
export interface TimedBlockProps {
  entry: EventOccurrence;
  dayKey: string;
  minHeight: number;
  /** Horizontal place in the column, as CSS lengths. */
  left: string;
  right: string;
  /** Extra classes (inner spacing). */
  class: string;
  testId: string;
  editing: boolean;
  onOpen: () => void;
  /** The lines under the title, given the block's geometry. */
  details: (g: BlockGeometry) => JSX.Element;
  titleClass: string;
}

/** A timed entry's block on one day of a grid: its tint, a coloured left edge, the title and details. */
export const TimedBlock: Component<TimedBlockProps> = (props) => {
  // A block that takes another entry in place (paging a week of repeating series) keeps its
  // details while its place is the same: only a moved block is laid out again.
  const g = createMemo(() => blockGeometry(props.entry.startTime, props.entry.endTime, props.dayKey, HOUR_HEIGHT, props.minHeight), undefined, {
    equals: (a, b) => a.top === b.top && a.height === b.height && a.rawHeight === b.rawHeight,
  });
  return (
    <button
      type="button"
      data-testid={props.testId}
      data-event-id={props.entry.id}
      class={`absolute overflow-hidden rounded text-left ${props.class}`}
      classList={{ "ring-2 ring-qm-fg-primary shadow-md": props.editing }}
      style={{
        top: `${g().top}px`,
        height: `${g().height}px`,
        left: props.left,
        right: props.right,
        "background-color": eventTint(props.entry.color, "20"),
        "border-left": `3px solid ${eventColor(props.entry.color)}`,
        "z-index": props.editing ? 20 : 5,
        // Its place and size come from its style alone: a week of a thousand blocks then lays out
        // only the blocks that changed, not every one whenever the grid around them does.
        contain: "size layout style",
      }}
      onClick={(e) => {
        e.stopPropagation();
        props.onOpen();
      }}
    >
      <span class={`block truncate font-medium ${props.titleClass}`} style={{ color: eventColor(props.entry.color) }}>
        {props.entry.title}
      </span>
      {props.details(g())}
    </button>
  );
};
