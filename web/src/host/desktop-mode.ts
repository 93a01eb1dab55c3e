// Whether the page runs inside the desktop host. Decided once: the bridge is
// injected before any page script, and never appears or goes away later.
import { getBridge } from "./host";

/** True when the host's bridge is present in this page (a window object or the global scope). */
export function detectDesktopMode(scope: object = globalThis): boolean {
  return getBridge(scope) !== undefined;
}

/** True inside the desktop host, false in an ordinary browser; fixed for the life of the page. */
export const isDesktopMode: boolean = detectDesktopMode();
