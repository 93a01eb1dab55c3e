// The page's one store: chosen, started and offered to every view.
import { createContext, createSignal, onMount, untrack, useContext, type Accessor, type JSX } from "solid-js";
import { installDevApi, wantsDevApi } from "./dev-api";
import { DatabaseUnavailableError, IndexedDbProvider } from "./indexeddb-provider";
import { MemoryProvider } from "./memory-provider";
import type { DataProvider } from "./provider";
import { seedDefaultTags } from "./system-tags";
import { reportFailure } from "./report-failure";
import { isStorageRefusal, localStorageRefused, STORAGE_REFUSED_TITLE } from "./storage-access";

export { SYSTEM_TAGS, seedDefaultTags, getPersonalTag } from "./system-tags";

/** What `useStore` gives. */
export interface StoreContextValue {
  /** The one provider of the page; never replaced. */
  provider: Accessor<DataProvider>;
  /** False until the store has started; then true for the rest of the page's life. */
  ready: Accessor<boolean>;
  /**
   * A message for the user when the store could not start (blocked upgrade,
   * newer database, any other failure) or was closed by another window;
   * null while all is well. Views stay in their not-ready state meanwhile.
   */
  error: Accessor<string | null>;
  /** False when the page runs on the memory store: nothing is kept after it closes. */
  persistent: Accessor<boolean>;
  /**
   * True when the browser refuses this site its storage (site data blocked): the store does not
   * start, and the page shows only that (`StorageGate`).
   */
  refused: Accessor<boolean>;
}

/** The notice to show while `persistent()` is false. */
export const NOT_PERSISTENT_NOTICE =
  "This browser offers no local database here: nothing you write will be kept after this page closes.";

/** The message of a failed start that carries no clearer one of its own. */
export function describeStartFailure(error: unknown): string {
  if (error instanceof DatabaseUnavailableError) return error.message;
  const detail = error instanceof Error ? error.message : String(error);
  return `Your data could not be opened: the local database failed to start (${detail}). Reload the page to try again.`;
}

const StoreContext = createContext<StoreContextValue>();

/**
 * The provider as views see it before the store has started: every call waits for the start and
 * then runs, or fails with the start's own failure. On a slow start the views are drawn and used
 * (a folder named, a task added) before the database is open; such a write is made, not lost.
 */
function afterStart(provider: DataProvider, started: Promise<void>): DataProvider {
  return new Proxy(provider, {
    get(target, key) {
      const value: unknown = Reflect.get(target, key, target);
      if (typeof value !== "function") return value;
      return (...args: unknown[]) => started.then(() => (value as (...a: unknown[]) => unknown).apply(target, args));
    },
  });
}

/** Chooses IndexedDB where the platform has it, else the memory store. */
function chooseProvider(onVersionChange: (message: string) => void): DataProvider {
  if (typeof globalThis.indexedDB !== "undefined" && globalThis.indexedDB !== null) {
    return new IndexedDbProvider({ onVersionChange });
  }
  return new MemoryProvider();
}

/**
 * Owns the page's `DataProvider`: starts it after the first render (init,
 * system tag, console interface when the address asks for it), then sets
 * `ready`. Renders its children at once.
 */
export function StoreProvider(props: { children?: JSX.Element }): JSX.Element {
  const [ready, setReady] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const [refused, setRefused] = createSignal(localStorageRefused());
  const provider = chooseProvider((message) => setError(message));
  const persistent = provider.name === "indexeddb";
  let settleStart!: (failure?: unknown) => void;
  const started = new Promise<void>((resolve, reject) => {
    settleStart = (failure) => {
      if (failure === undefined) resolve();
      else reject(failure instanceof Error ? failure : new DatabaseUnavailableError(describeStartFailure(failure)));
    };
  });
  started.catch(() => {}); // silent: the start reports its own failure below, and no call may be waiting
  const early = afterStart(provider, started);

  onMount(() => {
    if (refused()) {
      settleStart(new DatabaseUnavailableError(STORAGE_REFUSED_TITLE));
      return;
    }
    void (async () => {
      try {
        await provider.init();
        await seedDefaultTags(provider);
        if (wantsDevApi()) installDevApi(provider);
        setReady(true);
        settleStart();
      } catch (failure) {
        settleStart(failure);
        // The banner (or the refusal's own page) tells the user; the log keeps the cause.
        reportFailure("Starting the store", failure, { notice: false });
        if (isStorageRefusal(failure)) setRefused(true);
        else setError(describeStartFailure(failure));
      }
    })();
  });

  const value: StoreContextValue = {
    // Read untracked: a view's effect must not run again only because the store has started.
    provider: () => (untrack(ready) ? provider : early),
    ready,
    error,
    persistent: () => persistent,
    refused,
  };
  return <StoreContext.Provider value={value}>{props.children}</StoreContext.Provider>;
}

/** The store context; throws outside a `StoreProvider`. */
export function useStore(): StoreContextValue {
  const value = useContext(StoreContext);
  if (!value) throw new Error("useStore must be used within a StoreProvider");
  return value;
}
