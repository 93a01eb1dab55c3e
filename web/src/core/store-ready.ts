// Waiting for the store before a user's action that needs it (an export or an
// event saved while the page is still starting).
import { createEffect, createRoot } from "solid-js";
import type { StoreContextValue } from "./store-context";

/** Resolves once the store has started; rejects with the store's message when it cannot start. */
export function whenStoreReady(store: Pick<StoreContextValue, "ready" | "error">): Promise<void> {
  if (store.ready()) return Promise.resolve();
  return new Promise((resolve, reject) => {
    createRoot((dispose) => {
      createEffect(() => {
        const failure = store.error();
        if (!store.ready() && failure === null) return;
        dispose();
        if (store.ready()) resolve();
        else reject(new Error(failure ?? "The store did not start"));
      });
    });
  });
}
