// Which pages of the origin are still open, told by a Web Lock each page holds for as long
// as it lives: the browser lets it go when the page closes or its process dies.

const PREFIX = "quillmoor-page:";

type Locks = Pick<LockManager, "request" | "query">;

const locksOf = (): Locks | undefined => (typeof navigator === "undefined" ? undefined : navigator.locks);

const held = new Map<string, () => void>();

/** Starts holding the lock that says page `page` is open (once per page; no-op without Web Locks). */
export function holdPresence(page: string): void {
  const locks = locksOf();
  if (!locks || held.has(page)) return;
  let release = () => {};
  const until = new Promise<void>((resolve) => (release = resolve));
  held.set(page, release);
  locks.request(`${PREFIX}${page}`, () => until).catch((error: unknown) => console.warn("[quillmoor] Could not mark this page as open:", error));
}

/** Lets page `page`'s lock go, as closing the page does. */
export function releasePresence(page: string): void {
  held.get(page)?.();
  held.delete(page);
}

/** The pages whose lock is held now, or null where the browser cannot say. */
export async function openPages(): Promise<Set<string> | null> {
  const locks = locksOf();
  if (!locks) return null;
  try {
    const { held: locksHeld = [] } = await locks.query();
    return new Set(locksHeld.map((l) => l.name ?? "").filter((n) => n.startsWith(PREFIX)).map((n) => n.slice(PREFIX.length)));
  } catch (error) {
    console.warn("[quillmoor] Could not tell which pages are open:", error);
    return null;
  }
}
