// A scrolling list that draws only the rows in view (and a few beyond), so a
// list of ten thousand records costs what a screenful does. Rows may differ
// in height: each is measured once drawn, unmeasured ones count as `estimate`.
// The list scrolls itself, or, given a `scrollParent`, sits in a longer page
// that scrolls it along with everything else.
import { createEffect, createMemo, createSignal, For, on, onCleanup, onMount, type JSX } from "solid-js";

/** Rows drawn at most before the list has a height of its own (no layout yet). */
export const FIRST_WINDOW_ROWS = 50;

/**
 * Rows drawn before the list has a height of its own: as many of `estimate` as fill the window's
 * height, and one more, up to `FIRST_WINDOW_ROWS`. Each row drawn then is paid for before the
 * first screen shows, and more than fit are drawn only to be taken away.
 */
export function firstWindowRows(estimate: number, windowHeight: number = window.innerHeight): number {
  return Math.max(1, Math.min(FIRST_WINDOW_ROWS, Math.ceil(windowHeight / estimate) + 1));
}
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
  /**
   * The element that scrolls the list as part of a longer page; read once mounted. Without it the
   * list is its own scroll container (give it a height and `overflow-y-auto` through `class`).
   */
  scrollParent?: () => HTMLElement | undefined;
  class?: string;
  /** The list's role ("list" when its rows are list items). */
  role?: JSX.HTMLAttributes<HTMLDivElement>["role"];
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

  // `scrollTop` is how far the top of the visible part lies below the list's top: negative
  // while the list starts further down a longer page.
  const range = createMemo(() => {
    const all = offsets();
    const count = props.items.length;
    if (viewport() === 0) return { start: 0, end: Math.min(count, firstWindowRows(props.estimate)) };
    const start = firstRowBelow(all, Math.max(0, scrollTop() - OVERSCAN_PX));
    const end = Math.min(count, firstRowBelow(all, Math.max(0, scrollTop() + viewport() + OVERSCAN_PX)) + 1);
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
    if (!changed) return;
    setMeasured((n) => n + 1);
    // Rows measured at the end move the end away from a list scrolled to it: it stays at its end.
    if (atEnd) (parent() ?? scroller).scrollTop = Number.MAX_SAFE_INTEGER;
  };
  createEffect(on(visible, () => queueMicrotask(measure)));

  const parent = () => props.scrollParent?.();
  // Whether the last scroll reached the end as the browser then knew it: rows drawn since may
  // reach past the reserved height before they are measured.
  let atEnd = false;
  // In a longer page the list's place in it moves with whatever lies above, so it is read afresh.
  const place = () => {
    const outer = parent();
    const box = outer ?? scroller;
    // Read before the rows of the new place are drawn.
    atEnd = box.scrollTop > 0 && box.scrollTop + box.clientHeight >= box.scrollHeight - 1;
    if (outer) setScrollTop(outer.getBoundingClientRect().top - scroller.getBoundingClientRect().top);
    else setScrollTop(scroller.scrollTop);
    setViewport(box.clientHeight);
  };

  onMount(() => {
    const outer = parent();
    if (outer) {
      outer.addEventListener("scroll", place, { passive: true });
      onCleanup(() => outer.removeEventListener("scroll", place));
    }
    // The observer's first report comes once laid out; reading sizes here would force a layout of its own.
    if (typeof ResizeObserver === "undefined") return place();
    const observer = new ResizeObserver(() => {
      place();
      measure();
    });
    observer.observe(scroller);
    if (outer) for (const child of [outer, ...Array.from(outer.children)]) observer.observe(child);
    onCleanup(() => observer.disconnect());
  });

  const onScroll = () => {
    if (!parent()) place();
  };

  return (
    <div ref={scroller} class={props.class} role={props.role} data-testid={props["data-testid"]} onScroll={onScroll}>
      <div style={{ position: "relative", height: `${offsets()[props.items.length]}px` }}>
        <div ref={body} style={{ position: "absolute", left: 0, right: 0, top: `${offsets()[range().start]}px` }}>
          <For each={visible()}>{(item) => <div data-row-key={props.key(item)}>{props.children(item)}</div>}</For>
        </div>
      </div>
    </div>
  );
}
