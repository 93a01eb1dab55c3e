// The keys of a tree view: one Tab stop, the arrow keys walk the shown rows and
// open or close them, Enter or Space chooses. Read from the drawn rows, so any
// tree whose rows carry `role="treeitem"` (nested or flat with `aria-level`) can
// use it.

/** What a key asks of the tree, on which row. */
export type TreeKeyAction =
  | { kind: "focus"; item: HTMLElement }
  | { kind: "expand"; item: HTMLElement }
  | { kind: "collapse"; item: HTMLElement }
  | { kind: "choose"; item: HTMLElement };

/** The rows of `tree` a user can see, in order: those inside a closed row are not drawn. */
export function shownItems(tree: HTMLElement): HTMLElement[] {
  return [...tree.querySelectorAll<HTMLElement>('[role="treeitem"]')].filter((item) => item.closest("[hidden]") === null);
}

/** A row's depth: its `aria-level`, else one more than the rows it sits inside. */
export function itemLevel(item: HTMLElement): number {
  const stated = Number(item.getAttribute("aria-level"));
  if (Number.isInteger(stated) && stated > 0) return stated;
  let level = 1;
  for (let e = item.parentElement?.closest('[role="treeitem"]'); e; e = e.parentElement?.closest('[role="treeitem"]')) level++;
  return level;
}

/**
 * The action of `key` pressed on `item` of `tree`, or null for a key the tree leaves alone.
 * Down and Up move to the next and previous shown row, Home and End to the first and last;
 * Right opens a closed row or moves into an open one; Left closes an open row or moves to its
 * parent; Enter and Space choose.
 */
export function treeKeyAction(tree: HTMLElement, item: HTMLElement, key: string): TreeKeyAction | null {
  const items = shownItems(tree);
  const at = items.indexOf(item);
  if (at < 0) return null;
  const expanded = item.getAttribute("aria-expanded");
  const level = itemLevel(item);
  const focus = (target: HTMLElement | undefined): TreeKeyAction | null => (target && target !== item ? { kind: "focus", item: target } : null);
  switch (key) {
    case "ArrowDown":
      return focus(items[at + 1]);
    case "ArrowUp":
      return focus(items[at - 1]);
    case "Home":
      return focus(items[0]);
    case "End":
      return focus(items[items.length - 1]);
    case "ArrowRight":
      if (expanded === "false") return { kind: "expand", item };
      if (expanded === "true") return focus(items[at + 1] && itemLevel(items[at + 1]) > level ? items[at + 1] : undefined);
      return null;
    case "ArrowLeft": {
      if (expanded === "true") return { kind: "collapse", item };
      for (let i = at - 1; i >= 0; i--) if (itemLevel(items[i]) < level) return focus(items[i]);
      return null;
    }
    case "Enter":
    case " ":
      return { kind: "choose", item };
    default:
      return null;
  }
}
