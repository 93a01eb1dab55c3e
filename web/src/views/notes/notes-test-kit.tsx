// Renders notes-list components over a memory store, with the page state and
// a memory router, for component tests.
import { vi } from "vitest";
import { render } from "@solidjs/testing-library";
import { createEffect, createSignal, Show, type JSX } from "solid-js";
import { createMemoryHistory, MemoryRouter, Route } from "@solidjs/router";
import { StoreProvider, useStore } from "../../core/store-context";
import type { DataProvider } from "../../core/provider";
import { PageStateProvider, usePageState, type PageState, type PageStateSetters } from "../../app/page-state";

/** What `renderOverStore` gives back. */
export interface RenderedOverStore {
  provider: DataProvider;
  history: ReturnType<typeof createMemoryHistory>;
  pageState: PageState;
  setters: PageStateSetters;
  unmount: () => void;
}

/**
 * Renders `view` at `/notes` once a memory store has started and `seed` has
 * filled it. IndexedDB is hidden so the store context picks the memory store;
 * call `vi.unstubAllGlobals()` after each test.
 */
export async function renderOverStore(
  view: () => JSX.Element,
  seed: (provider: DataProvider) => Promise<void> = async () => {},
): Promise<RenderedOverStore> {
  vi.stubGlobal("indexedDB", undefined);
  const history = createMemoryHistory();
  history.set({ value: "/notes" });
  let provider: DataProvider | undefined;
  let pageState: PageState | undefined;
  let setters: PageStateSetters | undefined;

  const Gate = (props: { children: JSX.Element }) => {
    const store = useStore();
    const [page, s] = usePageState();
    pageState = page;
    setters = s;
    const [seeded, setSeeded] = createSignal(false);
    createEffect(() => {
      if (!store.ready()) return;
      provider = store.provider();
      void seed(provider).then(() => setSeeded(true));
    });
    return <Show when={seeded()}>{props.children}</Show>;
  };

  const result = render(() => (
    <StoreProvider>
      <PageStateProvider>
        <Gate>
          <MemoryRouter history={history}>
            <Route path="/notes" component={view} />
            <Route path="/notes/:id" component={() => <div data-testid="note-page" />} />
          </MemoryRouter>
        </Gate>
      </PageStateProvider>
    </StoreProvider>
  ));
  await vi.waitFor(() => {
    if (!provider) throw new Error("store not started");
  });
  return { provider: provider!, history, pageState: pageState!, setters: setters!, unmount: result.unmount };
}
