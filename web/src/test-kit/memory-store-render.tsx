// Renders a component tree over a started memory store, with a memory router,
// for component tests: the tree shows once the test's seed has filled the store.
import { createMemoryHistory } from "@solidjs/router";
import { render } from "@solidjs/testing-library";
import { createEffect, createSignal, Show, type JSX, type ParentComponent } from "solid-js";
import { onTestFinished, vi } from "vitest";
import { MemoryProvider } from "../core/memory-provider";
import type { DataProvider } from "../core/provider";
import { StoreProvider, useStore } from "../core/store-context";

/** The memory router's history that `renderOverMemoryStore` makes and hands back. */
export type MemoryHistory = ReturnType<typeof createMemoryHistory>;

/** What `renderOverMemoryStore` is asked to draw, and around what. */
export interface MemoryStoreSetup {
  /** The address the router starts at; left at the history's own start when absent. */
  path?: string;
  /** Fills the started store before the tree shows; may move `history` (to a record it made, say). */
  seed?: (provider: DataProvider, history: MemoryHistory) => Promise<unknown>;
  /** Contexts above the store (the theme, say). */
  outside?: ParentComponent;
  /** Contexts between the store and the seeded tree (page state, the timer). */
  inside?: ParentComponent;
  /** Runs in the seeded tree's gate, under every context: where a test takes hold of one. */
  capture?: () => void;
  /** The router and its routes, drawn once seeded. */
  router: (history: MemoryHistory) => JSX.Element;
  /** Throws until the drawn tree is ready for the test (its editor mounted, say); checked with the store's start. */
  until?: (container: HTMLElement) => void;
}

/** What `renderOverMemoryStore` gives back. */
export interface RenderedOverMemoryStore {
  provider: DataProvider;
  history: MemoryHistory;
  container: HTMLElement;
  unmount: () => void;
}

/** How long the store's start and `until` may take: long, for a busy machine. */
const STARTED_TIMEOUT_MS = 20_000;

const Plain: ParentComponent = (props) => <>{props.children}</>;

/**
 * Renders `setup.router` once a memory store has started and `setup.seed` has
 * filled it; resolves when the store has started and `setup.until` passes.
 * IndexedDB is hidden so the store context picks the memory store; call
 * `vi.unstubAllGlobals()` after each test.
 */
export async function renderOverMemoryStore(setup: MemoryStoreSetup): Promise<RenderedOverMemoryStore> {
  vi.stubGlobal("indexedDB", undefined);
  const history = createMemoryHistory();
  if (setup.path !== undefined) history.set({ value: setup.path });
  const seed = setup.seed ?? (async () => {});
  const Outside = setup.outside ?? Plain;
  const Inside = setup.inside ?? Plain;
  let provider: DataProvider | undefined;

  const Gate = (props: { children: JSX.Element }) => {
    const store = useStore();
    setup.capture?.();
    const [seeded, setSeeded] = createSignal(false);
    createEffect(() => {
      if (!store.ready()) return;
      provider = store.provider();
      void seed(provider, history).then(() => setSeeded(true));
    });
    return <Show when={seeded()}>{props.children}</Show>;
  };

  const result = render(() => (
    <Outside>
      <StoreProvider>
        <Inside>
          <Gate>{setup.router(history)}</Gate>
        </Inside>
      </StoreProvider>
    </Outside>
  ));
  await vi.waitFor(() => {
    if (!provider) throw new Error("store not started");
    setup.until?.(result.container);
  }, { timeout: STARTED_TIMEOUT_MS });
  return { provider: provider!, history, container: result.container, unmount: result.unmount };
}

/** What `renderOverStartingStore` gives back: the store starts only when the test calls `start`. */
export interface RenderedOverStartingStore {
  start: () => void;
  /** The store's provider (usable once started). */
  provider: () => DataProvider;
  history: MemoryHistory;
  container: HTMLElement;
}

/**
 * Renders `setup.router` at once over a memory store whose start waits for
 * `start()`: for actions a user takes while the page is still starting.
 * Unmounts and restores the store's start when the test finishes.
 */
export function renderOverStartingStore(setup: Pick<MemoryStoreSetup, "path" | "outside" | "inside" | "router">): RenderedOverStartingStore {
  vi.stubGlobal("indexedDB", undefined);
  let start: (() => void) | undefined;
  const init = vi.spyOn(MemoryProvider.prototype, "init").mockImplementation(() => new Promise<void>((resolve) => (start = resolve)));
  const history = createMemoryHistory();
  if (setup.path !== undefined) history.set({ value: setup.path });
  const Outside = setup.outside ?? Plain;
  const Inside = setup.inside ?? Plain;
  let provider: DataProvider | undefined;
  const Capture = () => {
    provider = useStore().provider();
    return null;
  };
  const result = render(() => (
    <Outside>
      <StoreProvider>
        <Capture />
        <Inside>{setup.router(history)}</Inside>
      </StoreProvider>
    </Outside>
  ));
  onTestFinished(() => {
    result.unmount();
    init.mockRestore();
  });
  return {
    start: () => start?.(),
    provider: () => provider!,
    history,
    container: result.container,
  };
}
