// The palette's search: one store search per pause in typing, and only the
// answer to the newest query is ever shown.
import type { SearchResult } from "../../core/records";
import { isSearchQuery } from "./palette-items";

/** Pause after the last keystroke before the store is searched. */
export const SEARCH_DELAY_MS = 150;

/** What the search reports to the palette. */
export interface PaletteSearchHooks {
  search: (query: string) => Promise<SearchResult[]>;
  onResults: (results: SearchResult[]) => void;
  onSearching: (searching: boolean) => void;
}

/** The scheduler: `update` on every change of the query or the store's readiness, `dispose` when done. */
export interface PaletteSearch {
  update: (query: string, ready: boolean) => void;
  dispose: () => void;
}

/**
 * Schedules searches `SEARCH_DELAY_MS` after the last change. A running search
 * is not cancelled, but its answer is dropped when a newer search has started
 * or the query has since become too short, so the list always belongs to the
 * current query.
 */
export function createPaletteSearch(hooks: PaletteSearchHooks): PaletteSearch {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // Bumped by every started search and every clearing; an answer counts only for its own generation.
  let generation = 0;

  const cancelPending = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  const run = async (query: string) => {
    const mine = ++generation;
    hooks.onSearching(true);
    let results: SearchResult[] = [];
    try {
      results = await hooks.search(query);
    } catch (error) {
      console.warn("[quillmoor] The palette's search failed:", error);
    }
    if (mine !== generation) return;
    hooks.onResults(results);
    hooks.onSearching(false);
  };

  return {
    update(query, ready) {
      cancelPending();
      const trimmed = query.trim();
      if (!ready || !isSearchQuery(trimmed)) {
        generation++;
        hooks.onSearching(false);
        hooks.onResults([]);
        return;
      }
      timer = setTimeout(() => {
        timer = undefined;
        void run(trimmed);
      }, SEARCH_DELAY_MS);
    },
    dispose() {
      cancelPending();
      generation++;
    },
  };
}
