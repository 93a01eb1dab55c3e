// While a full-window overlay such as the first-run welcome is shown, the
// page's keyboard shortcuts must not act on the views beneath it.
import { createSignal, onCleanup } from "solid-js";

const [holders, setHolders] = createSignal(0);

/** True while some component holds the shortcuts back. */
export function shortcutsBlocked(): boolean {
  return holders() > 0;
}

/** Holds the page's shortcuts back for as long as the calling component is mounted. */
export function blockShortcutsWhileMounted(): void {
  setHolders((n) => n + 1);
  onCleanup(() => setHolders((n) => n - 1));
}
