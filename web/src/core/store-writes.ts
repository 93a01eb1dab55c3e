// Other pages of the origin (tabs, the installed app beside a tab) announce each
// committed write on one channel; a view that shows a record follows it from here.
// Each announcement goes through local storage too: a page closing right after a
// write may never deliver its channel message, while its storage write still
// reaches the other pages.

/** The channel on which pages of one origin say which store they wrote to. */
export const WRITE_CHANNEL = "quillmoor-store-writes";

/** The local-storage key that carries each announcement a second way. */
export const WRITE_ECHO_KEY = "quillmoor_store_write";

import { createId } from "./ids";

/** This page's name in its announcements, so that it can tell its own writes from others'. */
export const PAGE_ID = createId();

/**
 * One announcement: the store written, the record's id when the write was of one record, the
 * writing page, and its count of announcements (`seq`), by which one heard both ways counts once.
 */
export interface StoreWriteMessage {
  store: string;
  id?: string;
  from?: string;
  seq?: number;
}

let sequence = 0;

/** Announces a committed write to `store` (of record `id`, when one) on `channel` and through local storage. */
export function announceWrite(channel: BroadcastChannel | null, store: string, id?: string): void {
  const message: StoreWriteMessage = { store, ...(id === undefined ? {} : { id }), from: PAGE_ID, seq: ++sequence };
  channel?.postMessage(message);
  try {
    globalThis.localStorage?.setItem(WRITE_ECHO_KEY, JSON.stringify(message));
  } catch {
    // Storage full or refused: the channel alone carries it.
  }
}

/** The announcement a storage event carries, or null for any other event. */
export function echoedWrite(event: StorageEvent): Partial<StoreWriteMessage> | null {
  if (event.key !== WRITE_ECHO_KEY || event.newValue === null) return null;
  try {
    const message: unknown = JSON.parse(event.newValue);
    return message && typeof message === "object" ? message : null;
  } catch {
    return null;
  }
}

/**
 * Calls `listener` with the id (or undefined: possibly any record) of every write another page
 * commits to `store`, until the returned function is called. A page never hears its own writes,
 * and hears each of another page's once, however it came.
 */
export function onOtherPageWrite(store: string, listener: (id: string | undefined) => void): () => void {
  const heard = new Map<string, number>();
  const hear = (message: Partial<StoreWriteMessage> | null) => {
    if (message?.store !== store || message.from === PAGE_ID) return;
    if (typeof message.from === "string" && typeof message.seq === "number") {
      // Both ways keep a page's order: one already passed was heard, or a later one covers it.
      if (message.seq <= (heard.get(message.from) ?? 0)) return;
      heard.set(message.from, message.seq);
    }
    listener(typeof message.id === "string" ? message.id : undefined);
  };
  const channel = typeof BroadcastChannel === "undefined" ? null : new BroadcastChannel(WRITE_CHANNEL);
  if (channel) channel.onmessage = (event: MessageEvent) => hear(event.data as Partial<StoreWriteMessage> | null);
  const onStorage = (event: StorageEvent) => hear(echoedWrite(event));
  if (typeof window !== "undefined") window.addEventListener("storage", onStorage);
  return () => {
    channel?.close();
    if (typeof window !== "undefined") window.removeEventListener("storage", onStorage);
  };
}
