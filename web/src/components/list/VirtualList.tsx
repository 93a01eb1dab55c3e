// A scrolling list that draws only the rows in view (and a few beyond), so a
// list of ten thousand records costs what a screenful does. Rows may differ
// in height: each is measured once drawn, unmeasured ones count as `estimate`.
import { createEffect, createMemo, createSignal, For, on, onCleanup, onMount, type JSX } from "solid-js";

/** Rows drawn before the list has a height of its own (no layout yet). */
export const FIRST_WINDOW_ROWS = 50;
/** Extra height drawn above and below the visible part, so a scroll shows rows at once. */
const OVERSCAN_PX = 600;

/** Properties of `VirtualList`. */
export interface VirtualListProps<T> {
  items: readonly T[];
  /** A stable key per item; measured heights are kept by it. */
  key: (item: T) => string;
  /** The height a row is taken to have until it has been drawn. */
  estimate: number;
  children: (item: T) => JSX.Element;
  class?: string;
  "data-testid"?: string;
}

/** The index of the first row whose bottom lies below `y` (`offsets` holds each row's top, then the total). */
export function firstRowBelow(offsets: readonly number[], y: number): number {
  let lo = 0;
  let hi = offsets.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] > y) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/** The scroll container and its rows; renders `children` for the items in view only. */
export function VirtualList<T>(props: VirtualListProps<T>): JSX.Element {
  let scroller!: HTMLDivElement;
  let body!: HTMLDivElement;
  const heights = new Map<string, number>();
  const [measured, setMeasured] = createSignal(0);
  const [scrollTop, setScrollTop] = createSignal(0);
  const [viewport, setViewport] = createSignal(0);

  const offsets = createMemo(() => {
    measured();
    const out = new Array<number>(props.items.length + 1);
    out[0] = 0;
    props.items.forEach((item, i) => (out[i + 1] = out[i] + (heights.get(props.key(item)) ?? props.estimate)));
    return out;
  });

  const range = createMemo(() => {
    const all = offsets();
    const count = props.items.length;
    if (viewport() === 0) return { start: 0, end: Math.min(count, FIRST_WINDOW_ROWS) };
    const start = firstRowBelow(all, Math.max(0, scrollTop() - OVERSCAN_PX));
    const end = Math.min(count, firstRowBelow(all, scrollTop() + viewport() + OVERSCAN_PX) + 1);
    return { start, end };
  });
  const visible = createMemo(() => props.items.slice(range().start, range().end));

  // Drawn rows are measured after layout; a changed height moves the rows after it.
  const measure = () => {
    let changed = false;
    for (const row of Array.from(body.children) as HTMLElement[]) {
      const key = row.dataset.rowKey;
      const h = row.offsetHeight;
      if (key === undefined || h === 0 || heights.get(key) === h) continue;
      heights.set(key, h);
      changed = true;
    }
    if (changed) setMeasured((n) => n + 1);
  };
  createEffect(on(visible, () => queueMicrotask(measure)));

  onMount(() => {
    setViewport(scroller.clientHeight);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      setViewport(scroller.clientHeight);
      measure();
    });
    observer.observe(scroller);
    onCleanup(() => observer.disconnect());
  });

  return (
    <div ref={scroller} class={props.class} data-testid={props["data-testid"]} onScroll={() => setScrollTop(scroller.scrollTop)}>
      <div style={{ position: "relative", height: `${offsets()[props.items.length]}px` }}>
        <div ref={body} style={{ position: "absolute", left: 0, right: 0, top: `${offsets()[range().start]}px` }}>
          <For each={visible()}>{(item) => <div data-row-key={props.key(item)}>{props.children(item)}</div>}</For>
        </div>
      </div>
    </div>
  );
}
