// Other pages of the origin (tabs, the installed app beside a tab) announce each
// committed write on one channel; a view that shows a record follows it from here.

/** The channel on which pages of one origin say which store they wrote to. */
export const WRITE_CHANNEL = "quillmoor-store-writes";

import { createId } from "./ids";

/** This page's name in its announcements, so that it can tell its own writes from others'. */
export const PAGE_ID = createId();

/** One announcement: the store written, the record's id when the write was of one record, and the writing page. */
export interface StoreWriteMessage {
  store: string;
  id?: string;
  from?: string;
}

/**
 * Calls `listener` with the id (or undefined: possibly any record) of every write another page
 * commits to `store`, until the returned function is called. A page never hears its own writes.
 */
export function onOtherPageWrite(store: string, listener: (id: string | undefined) => void): () => void {
  if (typeof BroadcastChannel === "undefined") return () => {};
  const channel = new BroadcastChannel(WRITE_CHANNEL);
  channel.onmessage = (event: MessageEvent) => {
    const message = event.data as Partial<StoreWriteMessage> | null;
    if (message?.store !== store || message.from === PAGE_ID) return;
    listener(typeof message.id === "string" ? message.id : undefined);
  };
  return () => channel.close();
}
