// Whether the browser lets this site keep data at all. With cookies and site data blocked for
// the site, every storage the page has (local storage, IndexedDB, caches) refuses it with a
// SecurityError: nothing the user writes or answers could be kept, and a reload never helps.

/** The message shown in place of the application while the browser refuses this site its storage. */
export const STORAGE_REFUSED_TITLE = "This browser does not allow this site to keep data";

/** What to change, under `STORAGE_REFUSED_TITLE`. */
export const STORAGE_REFUSED_HELP =
  "quillmoor keeps your journal, notes and tasks in this browser, so it cannot run while the browser blocks cookies and site data here. " +
  "Allow cookies and site data for this site in the browser's settings (the icon at the start of the address bar leads there), then reload this page.";

/** True for the error a browser gives when it refuses this site its storage. */
export function isStorageRefusal(error: unknown): boolean {
  const thrown = error instanceof Error || (typeof DOMException !== "undefined" && error instanceof DOMException);
  return thrown && (error as Error).name === "SecurityError";
}

/** True when the browser refuses this page its local storage; asking costs nothing and changes nothing. */
export function localStorageRefused(): boolean {
  try {
    void globalThis.localStorage?.length;
    return false;
  } catch (error) {
    return isStorageRefusal(error);
  }
}
