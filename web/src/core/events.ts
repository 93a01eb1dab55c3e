// The window events by which views and the shell tell each other of changes.
// Dispatched synchronously on the window; nothing is queued for a listener
// that is not mounted, and no event carries a reply.
import { onCleanup, onMount } from "solid-js";
import type { AppSettings } from "./settings";

/** Detail of `qm:focus-complete`: the finished focus period. */
export interface FocusCompleteDetail {
  durationSeconds: number;
  taskId: string | null;
}

/** Detail of `qm:focus-mode`: whether the note page's focus mode is on. */
export interface FocusModeDetail {
  active: boolean;
}

/** Every window event of the page and the detail it carries (`undefined`: none). */
export interface QmEventMap {
  "qm:toggle-sidebar": undefined;
  "qm:new-note": undefined;
  "qm:quick-search": undefined;
  "qm:focus-complete": FocusCompleteDetail;
  "qm:focus-mode": FocusModeDetail;
  /** The whole settings record as just saved; listen with `onSettingsChanged`. */
  "qm:settings-changed": AppSettings;
  "qm:tags-changed": undefined;
  "qm:backup-completed": undefined;
}

/** Name of one of the page's window events. */
export type QmEventName = keyof QmEventMap;

/** The events, with whether each is a custom event that may carry a detail. */
export const QM_EVENTS: Readonly<Record<QmEventName, { custom: boolean }>> = {
  "qm:toggle-sidebar": { custom: true },
  "qm:new-note": { custom: true },
  "qm:quick-search": { custom: true },
  "qm:focus-complete": { custom: true },
  "qm:focus-mode": { custom: true },
  "qm:settings-changed": { custom: true },
  "qm:tags-changed": { custom: true },
  // A plain event: the Settings page announces the finished download, nothing more.
  "qm:backup-completed": { custom: false },
};

type EventsWithoutDetail = { [K in QmEventName]: QmEventMap[K] extends undefined ? K : never }[QmEventName];

/** Dispatches a page event on the window; every mounted listener has run when this returns. */
export function sendEvent<K extends EventsWithoutDetail>(name: K): void;
export function sendEvent<K extends QmEventName>(name: K, detail: QmEventMap[K]): void;
export function sendEvent(name: QmEventName, detail?: unknown): void {
  const spec = QM_EVENTS[name];
  if (!spec) throw new RangeError(`Unknown window event ${JSON.stringify(name)}`);
  const event = spec.custom ? new CustomEvent(name, { detail }) : new Event(name);
  window.dispatchEvent(event);
}

/**
 * Listens to a page event while the calling component is mounted. The handler
 * gets the event's detail, or undefined when the sender gave none.
 */
export function onWindowEvent<K extends QmEventName>(
  name: K,
  handler: (detail: Partial<NonNullable<QmEventMap[K]>> | undefined, event: Event) => void,
): void {
  const listener = (event: Event) => {
    const detail: unknown = event instanceof CustomEvent ? event.detail : undefined;
    // A sender outside the page's own code may give any detail: the handler checks what it reads.
    handler(detail ?? undefined, event);
  };
  onMount(() => window.addEventListener(name, listener));
  onCleanup(() => window.removeEventListener(name, listener));
}
