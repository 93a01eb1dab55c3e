// What the week and day grids share: the hour lines and labels, the now-line
// and the first scroll.
import { createMemo, createRenderEffect, createSelector, For, onCleanup, onMount, untrack, type Component, type JSX } from "solid-js";
import { HOUR_HEIGHT } from "./block-geometry";
import { blockTimeText, type PlacedBlock } from "./block-layout";
import { eventColor, eventTint } from "./event-colors";

/** Width of the hour-label gutter. */
export const GUTTER = 56;
/** Scroll offset of a grid whose days do not include today. */
export const DEFAULT_GRID_SCROLL = 352;
/** The first scroll waits this long for the grid to be laid out. */
export const FIRST_SCROLL_DELAY_MS = 50;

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

/** What a block shows; a page that leaves it equal touches nothing of the block. */
export interface BlockLook {
  column: number;
  top: number;
  height: number;
  rawHeight: number;
  title: string;
  color: string | null;
  location: string | null;
  start: string;
  end: string;
}

function lookOf(block: PlacedBlock): BlockLook {
  const { entry, geometry } = block;
  return {
    column: block.column,
    top: geometry.top,
    height: geometry.height,
    rawHeight: geometry.rawHeight,
    title: entry.title,
    color: entry.color,
    location: entry.location,
    start: blockTimeText(entry.startTime),
    end: blockTimeText(entry.endTime),
  };
}

function sameLook(a: BlockLook, b: BlockLook): boolean {
  return (
    a.column === b.column &&
    a.top === b.top &&
    a.height === b.height &&
    a.rawHeight === b.rawHeight &&
    a.title === b.title &&
    a.color === b.color &&
    a.location === b.location &&
    a.start === b.start &&
    a.end === b.end
  );
}

function sameKeys(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((k, i) => k === b[i]);
}

/**
 * Whether a block key shows the occurrence being edited (a night shows it twice). Only the
 * blocks whose answer changes are told: a page does not ask each block again.
 */
export function createEditingBlocks(blocks: () => readonly PlacedBlock[], editingId: () => string | undefined): (key: string) => boolean {
  const keys = createMemo(
    () => {
      const id = editingId();
      return id === undefined ? [] : blocks().flatMap((b) => (b.entry.id === id ? [b.key] : []));
    },
    [],
    { equals: sameKeys },
  );
  const isEditing = createSelector(keys, (key: string, editing: readonly string[]) => editing.includes(key));
  return isEditing;
}

/** Properties of `TimedBlock`. */
export interface TimedBlockProps {
  /** The block as the current page places it. */
  block: PlacedBlock;
  /** Horizontal place, as CSS lengths: fixed, or a share of a layer of `columns` equal columns. */
  place: { left: string; right: string } | { columns: number; inset: number; endInset: number };
  /** Extra classes (inner spacing). */
  class: string;
  testId: string;
  editing: boolean;
  onOpen: () => void;
  /** The lines under the title; made once per block, reading the look as it changes. */
  details: (look: () => BlockLook) => JSX.Element;
  titleClass: string;
}

/** A timed entry's block on one day of a grid: its tint, a coloured left edge, the title and details. */
export const TimedBlock: Component<TimedBlockProps> = (props) => {
  // A block that takes another entry in place (paging a week of repeating series) changes
  // nothing while the entry looks the same where it stands.
  const look = createMemo(() => lookOf(props.block), undefined, { equals: sameLook });
  const horizontal = () => {
    const place = props.place;
    if ("left" in place) return { left: place.left, right: place.right, width: undefined };
    const share = `(100% / ${place.columns})`;
    return { left: `calc(${look().column} * ${share} + ${place.inset}px)`, right: undefined, width: `calc(${share} - ${place.inset + place.endInset}px)` };
  };
  const button = (
    <button
      type="button"
      data-testid={untrack(() => props.testId)}
      class={`pointer-events-auto absolute overflow-hidden rounded text-left ${untrack(() => props.class)}`}
      classList={{ "ring-2 ring-qm-fg-primary shadow-md": props.editing }}
      // Keys written out, no spread: each property is then written only when it changes. The
      // style reads the look alone, so a page that leaves the look equal writes none of it.
      style={{
        top: `${look().top}px`,
        height: `${look().height}px`,
        left: horizontal().left,
        right: horizontal().right,
        width: horizontal().width,
        "background-color": eventTint(look().color, "20"),
        "border-left": `3px solid ${eventColor(look().color)}`,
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
      <span class={`block truncate font-medium ${untrack(() => props.titleClass)}`} style={{ color: eventColor(look().color) }}>
        {look().title}
      </span>
      {untrack(() => props.details(look))}
    </button>
  ) as HTMLButtonElement;
  // The occurrence and its day change with nearly every page: written on their own, so that a
  // page rewrites these two attributes of a kept block and nothing else.
  let shownId: string | undefined;
  let shownDay: string | undefined;
  createRenderEffect(() => {
    const { entry, dayKey } = props.block;
    if (entry.id !== shownId) button.setAttribute("data-event-id", (shownId = entry.id));
    if (dayKey !== shownDay) button.setAttribute("data-date", (shownDay = dayKey));
  });
  return button;
};
