// The day summary's event cards, drawn straight into one list element. A day
// of a hundred repeating series keeps most of its cards on the next day: a
// series keeps its card, which writes only what its new entry shows
// differently, with no reactive computation per card to run again.
import type { EventOccurrence } from "../../core/recurrence";
import { blockTimeText } from "./block-layout";
import { seriesIdOf, seriesKeys } from "./day-index";
import { eventColor } from "./event-colors";
import { createKeyedChildren } from "./keyed-children";

interface DrawnCard {
  el: HTMLButtonElement;
  dot: HTMLSpanElement;
  title: Text;
  time: Text;
  /** The entry as last drawn. */
  item: EventOccurrence;
}

function cardTemplate(): HTMLButtonElement {
  const el = document.createElement("button");
  el.type = "button";
  el.setAttribute("data-testid", "summary-event");
  el.className = "w-full rounded-md border border-qm-border bg-qm-bg-primary p-2 text-left hover:border-qm-accent";
  // A day of two hundred events lays out only the cards in sight; a card not yet drawn keeps
  // the content height that every card has (two lines: 16 and 15 px), so the panel scrolls as far.
  el.style.setProperty("content-visibility", "auto");
  el.style.setProperty("contain-intrinsic-height", "auto 31px");
  const head = document.createElement("span");
  head.className = "flex items-center gap-2";
  const dot = document.createElement("span");
  dot.className = "inline-block size-2 shrink-0 rounded-full";
  const title = document.createElement("span");
  title.className = "truncate text-xs font-medium text-qm-fg-primary";
  title.appendChild(document.createTextNode(""));
  head.append(dot, title);
  const time = document.createElement("span");
  time.className = "block pl-4 text-[10px] text-qm-fg-muted";
  time.appendChild(document.createTextNode(""));
  el.append(head, time);
  return el;
}

const timeText = (entry: EventOccurrence) => `${blockTimeText(entry.startTime)} – ${blockTimeText(entry.endTime)}`;

/** The event cards of one day inside `list`, drawn by `update`; `entryOf` names the entry an event target's card shows. */
export function createEventCards(list: HTMLElement) {
  const template = cardTemplate();
  const create = (entry: EventOccurrence): DrawnCard => {
    const el = template.cloneNode(true) as HTMLButtonElement;
    const head = el.firstChild as HTMLSpanElement;
    const dot = head.firstChild as HTMLSpanElement;
    const title = (head.lastChild as HTMLSpanElement).firstChild as Text;
    const time = (el.lastChild as HTMLSpanElement).firstChild as Text;
    dot.style.setProperty("background-color", eventColor(entry.color));
    title.data = entry.title;
    time.data = timeText(entry);
    return { el, dot, title, time, item: entry };
  };
  const patch = (card: DrawnCard, entry: EventOccurrence) => {
    const was = card.item;
    if (entry.color !== was.color) card.dot.style.setProperty("background-color", eventColor(entry.color));
    if (entry.title !== was.title) card.title.data = entry.title;
    const time = timeText(entry);
    if (time !== card.time.data) card.time.data = time;
  };
  const children = createKeyedChildren(list, create, patch);
  return {
    /** Draws a card for each of `entries` in their order; a series keeps its card from one day to the next. */
    update(entries: readonly EventOccurrence[]): void {
      const keys = seriesKeys(entries.map((entry) => seriesIdOf(entry.id)));
      children.update(entries, (_, i) => keys[i]);
    },
    /** The entry shown by the card that holds `target`, if any. */
    entryOf(target: EventTarget | null): EventOccurrence | undefined {
      return children.childOf(target)?.item;
    },
  };
}
