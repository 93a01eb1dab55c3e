// What the week and day grids share: the hour lines and labels, the now-line
// and the first scroll.
import { createEffect, createRenderEffect, For, on, onCleanup, onMount, untrack, type Component, type JSX } from "solid-js";
import { useActiveTheme } from "../../theme/ThemeProvider";
import { HOUR_HEIGHT } from "./block-geometry";
import { createBlockLayer, type BlockDesign } from "./block-layer";
import { eventText } from "./event-colors";
import type { PlacedBlock } from "./block-layout";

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

/** Properties of `BlockLayer`. */
export interface BlockLayerProps {
  design: BlockDesign;
  blocks: readonly PlacedBlock[];
  /** The id of the occurrence being edited: its blocks get the ring and lie above the others. */
  editingId: string | undefined;
  /** Classes and style of the layer, which lets clicks between blocks through to the grid. */
  class: string;
  style?: JSX.CSSProperties;
  onOpen: (block: PlacedBlock) => void;
}

/** The timed blocks of a grid in one layer: a click on a block goes no further and opens it. */
export const BlockLayer: Component<BlockLayerProps> = (props) => {
  let layer!: HTMLDivElement;
  const el = (
    <div
      ref={layer}
      class={props.class}
      style={props.style}
      onClick={(e) => {
        const block = drawn.blockOf(e.target);
        if (!block) return;
        e.stopPropagation();
        props.onOpen(block);
      }}
    />
  );
  const theme = useActiveTheme();
  const drawn = createBlockLayer(layer, untrack(() => props.design), (color) => eventText(color, theme(), "20"));
  createRenderEffect(() => drawn.update(props.blocks, props.editingId));
  createEffect(on(theme, () => drawn.recolor(), { defer: true }));
  return el;
};
