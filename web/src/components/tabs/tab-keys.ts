// The keys of a row of tabs: one Tab stop, Left and Right move to the tab
// beside (round the ends), Home and End to the first and last; the tab
// reached is chosen at once.

/** The tab `key` moves to from `current` in `ids`, or null for a key the row leaves alone. */
export function tabAfterKey<T>(ids: readonly T[], current: T, key: string): T | null {
  const at = ids.indexOf(current);
  if (ids.length === 0) return null;
  switch (key) {
    case "ArrowRight":
      return ids[(at + 1) % ids.length];
    case "ArrowLeft":
      return ids[(at - 1 + ids.length) % ids.length];
    case "Home":
      return ids[0];
    case "End":
      return ids[ids.length - 1];
    default:
      return null;
  }
}

/**
 * A tablist's keydown: chooses the tab the key moves to and puts the focus on it (the tab
 * element carrying `data-tab-id` with its id). `choose` takes the id.
 */
export function onTabListKey<T extends string>(event: KeyboardEvent, ids: readonly T[], current: T, choose: (id: T) => void): void {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const next = tabAfterKey(ids, current, event.key);
  if (next === null) return;
  event.preventDefault();
  choose(next);
  const list = event.currentTarget instanceof HTMLElement ? event.currentTarget : null;
  [...(list?.querySelectorAll<HTMLElement>('[role="tab"]') ?? [])].find((tab) => tab.dataset.tabId === next)?.focus();
}
