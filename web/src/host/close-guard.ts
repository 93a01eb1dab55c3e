// Last-moment protection of unsaved work: when the page is hidden, reloaded or
// closed, and when the desktop host is about to close its window. The host
// evaluates `globalThis.__qmBeforeClose()` and awaits the promise it returns
// (for a few seconds at most) before it destroys the window.
import { onCleanup, onMount } from "solid-js";

/** Writes what is not yet written; resolves once it is (or has failed). */
export type ProtectUnsaved = () => Promise<void>;

type HostGlobal = { __qmBeforeClose?: () => Promise<void> };
const hostGlobal = globalThis as HostGlobal;

const guards = new Set<ProtectUnsaved>();
// One failed guard must not keep the others from writing; each guard reports its own failure.
const runAll = (): Promise<void> => Promise.all([...guards].map((g) => g().catch(() => {}))).then(() => {});

/** Writes the unsaved work of every mounted guard, as before the page goes (a reload of our own). */
export function saveUnsavedWork(): Promise<void> {
  return runAll();
}

/**
 * Runs `protect` while the calling component is mounted whenever the page goes away or out of
 * sight, and from the desktop host's close hook. `protect` should take a synchronous copy first:
 * a page being unloaded may not finish an asynchronous write.
 */
export function guardUnsavedWork(protect: ProtectUnsaved): void {
  const onHide = () => void protect();
  const onVisibility = () => {
    if (document.visibilityState === "hidden") void protect();
  };
  onMount(() => {
    guards.add(protect);
    hostGlobal.__qmBeforeClose = runAll;
    window.addEventListener("pagehide", onHide);
    window.addEventListener("beforeunload", onHide);
    document.addEventListener("visibilitychange", onVisibility);
  });
  onCleanup(() => {
    guards.delete(protect);
    if (guards.size === 0 && hostGlobal.__qmBeforeClose === runAll) delete hostGlobal.__qmBeforeClose;
    window.removeEventListener("pagehide", onHide);
    window.removeEventListener("beforeunload", onHide);
    document.removeEventListener("visibilitychange", onVisibility);
  });
}
