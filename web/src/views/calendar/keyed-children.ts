// Elements kept by key inside one parent: an update makes the elements of
// new keys, hands kept ones their new item to patch, drops the rest and puts
// the elements in the items' order, moving only those out of place.

/** What a keyed child keeps: its element and what it last drew. */
export interface KeyedChild<T> {
  el: Element;
  item: T;
}

/** The children of `parent`, one per key; `create` makes one, `patch` brings a kept one to a new item. */
export function createKeyedChildren<T, D extends KeyedChild<T>>(parent: Element, create: (item: T) => D, patch: (child: D, item: T) => void) {
  let drawn = new Map<string, D>();
  const byElement = new WeakMap<Element, D>();
  return {
    /** Draws `items` in their order; a key drawn before keeps its element. */
    update(items: readonly T[], keyOf: (item: T, index: number) => string): void {
      const next = new Map<string, D>();
      items.forEach((item, i) => {
        const key = keyOf(item, i);
        const kept = drawn.get(key);
        if (kept) {
          patch(kept, item);
          kept.item = item;
          drawn.delete(key);
          next.set(key, kept);
        } else {
          const child = create(item);
          byElement.set(child.el, child);
          next.set(key, child);
        }
      });
      for (const gone of drawn.values()) gone.el.remove();
      drawn = next;
      let cursor = parent.firstChild;
      for (const child of next.values()) {
        if (child.el === cursor) cursor = cursor.nextSibling;
        else parent.insertBefore(child.el, cursor);
      }
    },
    /** The child whose element holds `target`, if any. */
    childOf(target: EventTarget | null): D | undefined {
      let node = target instanceof Node ? target : null;
      while (node && node !== parent) {
        const child = node instanceof Element ? byElement.get(node) : undefined;
        if (child) return child;
        node = node.parentNode;
      }
      return undefined;
    },
  };
}
