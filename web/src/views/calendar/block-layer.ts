// The timed blocks of a week or day grid, drawn straight into one layer
// element. A week of repeating series holds a thousand blocks and a page
// keeps nearly all of them: each kept block compares what it shows with the
// new page and writes only what differs, with no reactive computation per
// block to run again.
import { blockTimeText, type PlacedBlock } from "./block-layout";
import { eventColor, eventTint } from "./event-colors";

/** What a block shows; a page that leaves it equal touches nothing of the block but its occurrence and day. */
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

/** Where a grid places its blocks across: fixed sides, or a share of `columns` equal columns. */
export type BlockPlace = { left: string; right: string } | { columns: number; inset: number; endInset: number };

/** One line under a block's title, drawn while `shows` holds. */
export interface BlockDetail {
  class: string;
  shows: (look: BlockLook) => boolean;
  text: (look: BlockLook) => string;
  /** An icon before the text, cloned for each block. */
  icon?: () => Element;
}

/** How one grid draws its blocks. */
export interface BlockDesign {
  testId: string;
  /** Classes beside the shared ones (inner spacing, text size). */
  class: string;
  titleClass: string;
  place: BlockPlace;
  details: readonly BlockDetail[];
}

const RING_CLASSES = ["ring-2", "ring-qm-fg-primary", "shadow-md"];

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

interface DrawnBlock {
  el: HTMLButtonElement;
  title: Text;
  titleBox: HTMLSpanElement;
  lines: ({ el: HTMLElement; text: Text } | null)[];
  block: PlacedBlock;
  look: BlockLook;
  editing: boolean;
}

function horizontal(place: BlockPlace, column: number): { left: string; right?: string; width?: string } {
  if ("left" in place) return { left: place.left, right: place.right };
  const share = `(100% / ${place.columns})`;
  return { left: `calc(${column} * ${share} + ${place.inset}px)`, width: `calc(${share} - ${place.inset + place.endInset}px)` };
}

/** The blocks of one grid inside `layer`, drawn by `update`; `blockOf` names the block an event target lies in. */
export function createBlockLayer(layer: HTMLElement, design: BlockDesign) {
  let drawn = new Map<string, DrawnBlock>();
  const byElement = new WeakMap<Element, DrawnBlock>();
  const icons = design.details.map((detail) => detail.icon?.() ?? null);

  const setDetail = (d: DrawnBlock, i: number, look: BlockLook) => {
    const detail = design.details[i];
    const line = d.lines[i];
    if (!detail.shows(look)) {
      if (line) {
        line.el.remove();
        d.lines[i] = null;
      }
      return;
    }
    const text = detail.text(look);
    if (line) {
      if (line.text.data !== text) line.text.data = text;
      return;
    }
    const el = document.createElement("span");
    el.className = detail.class;
    const icon = icons[i];
    if (icon) el.appendChild(icon.cloneNode(true));
    const node = document.createTextNode(text);
    el.appendChild(node);
    // Before the next line that is drawn, so the lines keep their order.
    let before: Node | null = null;
    for (let j = i + 1; j < d.lines.length && !before; j++) before = d.lines[j]?.el ?? null;
    d.el.insertBefore(el, before);
    d.lines[i] = { el, text: node };
  };

  const setColor = (d: DrawnBlock, color: string | null) => {
    d.el.style.setProperty("background-color", eventTint(color, "20"));
    d.el.style.setProperty("border-left", `3px solid ${eventColor(color)}`);
    d.titleBox.style.setProperty("color", eventColor(color));
  };

  const setEditing = (d: DrawnBlock, editing: boolean) => {
    for (const name of RING_CLASSES) d.el.classList.toggle(name, editing);
    d.el.style.setProperty("z-index", editing ? "20" : "5");
    d.editing = editing;
  };

  const create = (block: PlacedBlock, editing: boolean): DrawnBlock => {
    const look = lookOf(block);
    const el = document.createElement("button");
    el.type = "button";
    el.setAttribute("data-testid", design.testId);
    el.className = `pointer-events-auto absolute overflow-hidden rounded text-left ${design.class}`;
    const side = horizontal(design.place, look.column);
    const style = el.style;
    // Its place and size come from its style alone: a week of a thousand blocks then lays out
    // only the blocks that changed, not every one whenever the grid around them does.
    style.setProperty("contain", "size layout style");
    style.setProperty("top", `${look.top}px`);
    style.setProperty("height", `${look.height}px`);
    style.setProperty("left", side.left);
    if (side.right !== undefined) style.setProperty("right", side.right);
    if (side.width !== undefined) style.setProperty("width", side.width);
    const titleBox = document.createElement("span");
    titleBox.className = `block truncate font-medium ${design.titleClass}`;
    const title = document.createTextNode(look.title);
    titleBox.appendChild(title);
    el.appendChild(titleBox);
    const d: DrawnBlock = { el, title, titleBox, lines: design.details.map(() => null), block, look, editing };
    setColor(d, look.color);
    setEditing(d, editing);
    design.details.forEach((_, i) => setDetail(d, i, look));
    el.setAttribute("data-event-id", block.entry.id);
    el.setAttribute("data-date", block.dayKey);
    byElement.set(el, d);
    return d;
  };

  const patch = (d: DrawnBlock, block: PlacedBlock, editing: boolean) => {
    const was = d.look;
    const look = lookOf(block);
    const style = d.el.style;
    if (look.top !== was.top) style.setProperty("top", `${look.top}px`);
    if (look.height !== was.height) style.setProperty("height", `${look.height}px`);
    if (look.column !== was.column) style.setProperty("left", horizontal(design.place, look.column).left);
    if (look.color !== was.color) setColor(d, look.color);
    if (look.title !== was.title) d.title.data = look.title;
    if (look.rawHeight !== was.rawHeight || look.start !== was.start || look.end !== was.end || look.location !== was.location) {
      design.details.forEach((_, i) => setDetail(d, i, look));
    }
    if (editing !== d.editing) setEditing(d, editing);
    if (block.entry.id !== d.block.entry.id) d.el.setAttribute("data-event-id", block.entry.id);
    if (block.dayKey !== d.block.dayKey) d.el.setAttribute("data-date", block.dayKey);
    d.block = block;
    d.look = look;
  };

  return {
    /** Draws `blocks` in their order; a key drawn before keeps its element. */
    update(blocks: readonly PlacedBlock[], editingId: string | undefined): void {
      const next = new Map<string, DrawnBlock>();
      for (const block of blocks) {
        const editing = editingId !== undefined && block.entry.id === editingId;
        const kept = drawn.get(block.key);
        if (kept) {
          patch(kept, block, editing);
          drawn.delete(block.key);
          next.set(block.key, kept);
        } else {
          next.set(block.key, create(block, editing));
        }
      }
      for (const gone of drawn.values()) gone.el.remove();
      drawn = next;
      // Later blocks lie above earlier ones: the elements follow the blocks' order.
      let cursor = layer.firstChild;
      for (const d of next.values()) {
        if (d.el === cursor) cursor = cursor.nextSibling;
        else layer.insertBefore(d.el, cursor);
      }
    },
    /** The block as last drawn that holds `target`, if any. */
    blockOf(target: EventTarget | null): PlacedBlock | undefined {
      let node = target instanceof Node ? target : null;
      while (node && node !== layer) {
        const d = node instanceof Element ? byElement.get(node) : undefined;
        if (d) return d.block;
        node = node.parentNode;
      }
      return undefined;
    },
  };
}
