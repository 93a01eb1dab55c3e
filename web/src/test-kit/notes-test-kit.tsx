// Renders notes-list components over a memory store, with the page state and
// a memory router, for component tests.
import { MemoryRouter, Route } from "@solidjs/router";
import type { JSX } from "solid-js";
import type { DataProvider } from "../core/provider";
import { PageStateProvider, usePageState, type PageState, type PageStateSetters } from "../app/page-state";
import { renderOverMemoryStore, type MemoryHistory } from "./memory-store-render";

/** What `renderOverStore` gives back. */
export interface RenderedOverStore {
  provider: DataProvider;
  history: MemoryHistory;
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
  let pageState: PageState | undefined;
  let setters: PageStateSetters | undefined;
  const { provider, history, unmount } = await renderOverMemoryStore({
    path: "/notes",
    seed,
    inside: PageStateProvider,
    capture: () => {
      [pageState, setters] = usePageState();
    },
    router: (history) => (
      <MemoryRouter history={history}>
        <Route path="/notes" component={view} />
        <Route path="/notes/:id" component={() => <div data-testid="note-page" />} />
      </MemoryRouter>
    ),
  });
  return { provider, history, pageState: pageState!, setters: setters!, unmount };
}
