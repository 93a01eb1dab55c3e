// Lines the desktop host tells the user: a data folder it could not move, a
// dropped file it refused. The host queues each one under a global and then
// sends an event; a notice queued before the page listens is taken at start.

/** The event with which the host says that a notice waits in its queue. */
export const HOST_NOTICE_EVENT = "quillmoor:host-notice";

/** The global under which the host queues its notices until the page takes them. */
export const HOST_NOTICE_QUEUE = "__quillmoorNotices";

function takeQueued(scope: Record<string, unknown>): string[] {
  const queue = scope[HOST_NOTICE_QUEUE];
  if (!Array.isArray(queue)) return [];
  // Emptied in place: the host keeps pushing onto the same array.
  return queue.splice(0).filter((n): n is string => typeof n === "string" && n.length > 0);
}

/**
 * Calls `show` once for every notice the host has queued, now and later;
 * answers the function that stops listening.
 */
export function listenForHostNotices(
  show: (message: string) => void,
  scope: object = globalThis,
  target: EventTarget = document,
): () => void {
  const drain = () => {
    for (const message of takeQueued(scope as Record<string, unknown>)) show(message);
  };
  drain();
  target.addEventListener(HOST_NOTICE_EVENT, drain);
  return () => target.removeEventListener(HOST_NOTICE_EVENT, drain);
}
