// The timed blocks of a week or day grid, drawn straight into one layer
// element. A week of repeating series holds a thousand blocks and a page
// keeps nearly all of them: each kept block compares what it shows with the
// new page and writes only what differs, with no reactive computation per
// block to run again.
import type { BlockLook, PlacedBlock } from "./block-layout";
import { eventColor, eventColorTransition, eventTint } from "./event-colors";
import { createKeyedChildren } from "./keyed-children";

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

interface DrawnBlock {
  el: HTMLButtonElement;
  title: Text;
  titleBox: HTMLSpanElement;
  lines: ({ el: HTMLElement; text: Text } | null)[];
  /** The block as last drawn. */
  item: PlacedBlock;
  editing: boolean;
}

function horizontal(place: BlockPlace, column: number): { left: string; right?: string; width?: string } {
  if ("left" in place) return { left: place.left, right: place.right };
  const share = `(100% / ${place.columns})`;
  return { left: `calc(${column} * ${share} + ${place.inset}px)`, width: `calc(${share} - ${place.inset + place.endInset}px)` };
}

/**
 * The blocks of one grid inside `layer`, drawn by `update`; `blockOf` names the block an event
 * target lies in. `ink` gives the colour of a block's words for its event colour; `recolor`
 * draws every block's colours again (the theme changed).
 */
export function createBlockLayer(layer: HTMLElement, design: BlockDesign, ink: (color: string | null) => string = eventColor) {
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

  // Each block starts as a copy of one made here: a page that brings a month's series makes dozens.
  const template = document.createElement("button");
  template.type = "button";
  template.setAttribute("data-testid", design.testId);
  template.className = `pointer-events-auto absolute overflow-hidden rounded text-left ${design.class}`;
  const templateTitle = document.createElement("span");
  templateTitle.className = `block truncate font-medium ${design.titleClass}`;
  templateTitle.appendChild(document.createTextNode(""));
  template.appendChild(templateTitle);

  const setColor = (d: DrawnBlock, color: string | null) => {
    const style = d.el.style;
    style.setProperty("background-color", eventTint(color, "20"));
    style.setProperty("border-left", `3px solid ${eventColor(color)}`);
    // The block's words, its time and place included, in one readable shade of its colour.
    style.setProperty("color", ink(color));
    // As the month's chips: a fixed colour has nothing to fade, and a block without a transition
    // restyles at less cost when a page moves it.
    const transition = eventColorTransition(color);
    if (transition) style.setProperty("transition", transition);
    else style.removeProperty("transition");
  };

  const setEditing = (d: DrawnBlock, editing: boolean) => {
    for (const name of RING_CLASSES) d.el.classList.toggle(name, editing);
    d.el.style.setProperty("z-index", editing ? "20" : "5");
    d.editing = editing;
  };

  const create = (block: PlacedBlock, editing: boolean): DrawnBlock => {
    const { look } = block;
    const el = template.cloneNode(true) as HTMLButtonElement;
    const titleBox = el.firstChild as HTMLSpanElement;
    const title = titleBox.firstChild as Text;
    title.data = look.title;
    const side = horizontal(design.place, block.column);
    // The place and size in one write, then the colour as a kept block takes a new one, so that
    // both list their properties in one order. Its place and size come from its style alone: a
    // week of a thousand blocks then lays out only the blocks that changed, not every one
    // whenever the grid around them does.
    el.style.cssText =
      `contain: size layout style; top: ${look.top}px; height: ${look.height}px; left: ${side.left}; ` +
      (side.right !== undefined ? `right: ${side.right}; ` : `width: ${side.width}; `) +
      `z-index: ${editing ? 20 : 5};`;
    if (editing) for (const name of RING_CLASSES) el.classList.add(name);
    const d: DrawnBlock = { el, title, titleBox, lines: design.details.map(() => null), item: block, editing };
    drawnOf.set(el, d);
    setColor(d, look.color);
    design.details.forEach((_, i) => setDetail(d, i, look));
    el.setAttribute("data-event-id", block.entry.id);
    el.setAttribute("data-date", block.dayKey);
    return d;
  };

  const patch = (d: DrawnBlock, block: PlacedBlock, editing: boolean) => {
    const was = d.item;
    const look = block.look;
    const before = was.look;
    const style = d.el.style;
    if (look.top !== before.top) style.setProperty("top", `${look.top}px`);
    if (look.height !== before.height) style.setProperty("height", `${look.height}px`);
    if (block.column !== was.column) style.setProperty("left", horizontal(design.place, block.column).left);
    if (look.color !== before.color) setColor(d, look.color);
    if (look.title !== before.title) d.title.data = look.title;
    if (look.rawHeight !== before.rawHeight || look.start !== before.start || look.end !== before.end || look.location !== before.location) {
      design.details.forEach((_, i) => setDetail(d, i, look));
    }
    if (editing !== d.editing) setEditing(d, editing);
    if (block.entry.id !== was.entry.id) d.el.setAttribute("data-event-id", block.entry.id);
    if (block.dayKey !== was.dayKey) d.el.setAttribute("data-date", block.dayKey);
  };

  const drawnOf = new WeakMap<Element, DrawnBlock>();
  let editingId: string | undefined;
  const isEditing = (block: PlacedBlock) => editingId !== undefined && block.entry.id === editingId;
  // Later blocks lie above earlier ones: the elements follow the blocks' order.
  const children = createKeyedChildren<PlacedBlock, DrawnBlock>(
    layer,
    (block) => create(block, isEditing(block)),
    (d, block) => patch(d, block, isEditing(block)),
  );

  return {
    /** Draws `blocks` in their order, ringing those of the occurrence `editing`; a key drawn before keeps its element. */
    update(blocks: readonly PlacedBlock[], editing: string | undefined): void {
      editingId = editing;
      children.update(blocks, (block) => block.key);
    },
    recolor(): void {
      for (const el of layer.children) {
        const d = drawnOf.get(el);
        if (d) setColor(d, d.item.look.color);
      }
    },
    /** The block as last drawn that holds `target`, if any. */
    blockOf(target: EventTarget | null): PlacedBlock | undefined {
      return children.childOf(target)?.item;
    },
  };
}
