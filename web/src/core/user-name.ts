// The name the user gave in the welcome or on Home, kept in local storage and
// read by Today's greeting. Writes in this page bump a signal, so a view that is
// already open (Today beneath the welcome) greets by the new name at once.
import { createSignal } from "solid-js";

/** Local-storage key of the user's name. */
export const USER_NAME_KEY = "qm_user_name";

const [writes, setWrites] = createSignal(0);

/** The stored name, or null when none is stored or storage refuses; tracked by writes through `storeUserName`. */
export function readUserName(): string | null {
  writes();
  try {
    return localStorage.getItem(USER_NAME_KEY);
  } catch {
    // Storage refused (a locked-down browser): the greeting goes without a name.
    return null;
  }
}

/** Stores the name without the blanks around it; a name of blanks removes the stored one. */
export function storeUserName(name: string): void {
  const trimmed = name.trim();
  try {
    if (trimmed === "") localStorage.removeItem(USER_NAME_KEY);
    else localStorage.setItem(USER_NAME_KEY, trimmed);
  } catch (error) {
    console.warn(`[quillmoor] Could not store ${USER_NAME_KEY} in local storage:`, error);
  }
  setWrites((n) => n + 1);
}
