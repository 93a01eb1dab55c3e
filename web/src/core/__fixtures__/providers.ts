// The two providers as contract-test subjects, each on a store of its own.
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, vi } from "vitest";
import { IndexedDbProvider } from "../indexeddb-provider";
import { MemoryProvider } from "../memory-provider";
import type { DataProvider } from "../provider";

/** One provider under test, with how it hands out a whole store. */
export interface ProviderSubject {
  name: string;
  make: () => Promise<DataProvider>;
  /** The ids in the order the provider hands out a store, given insertion order. */
  storageOrder: (idsInInsertionOrder: string[]) => string[];
}

/** A started IndexedDB provider on a fresh, private database factory. */
export async function freshIndexedDb(): Promise<IndexedDbProvider> {
  const provider = new IndexedDbProvider({ factory: new IDBFactory(), storage: { setItem: () => {} } });
  await provider.init();
  return provider;
}

/** Both providers, for `describe.each`. */
export const PROVIDERS: ProviderSubject[] = [
  {
    name: "MemoryProvider",
    make: async () => {
      const p = new MemoryProvider();
      await p.init();
      return p;
    },
    storageOrder: (ids) => [...ids],
  },
  {
    name: "IndexedDbProvider",
    make: freshIndexedDb,
    storageOrder: (ids) => [...ids].sort(),
  },
];

/**
 * Registers hooks that hand `use` a provider started by `make` before each
 * test, with the clock stopped at `now` and the store's info logging quiet,
 * and close it after the test.
 */
export function freshProviderEachTest(make: () => Promise<DataProvider>, now: Date, use: (provider: DataProvider) => void): void {
  let provider: DataProvider;
  beforeEach(async () => {
    vi.spyOn(console, "info").mockImplementation(() => {});
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(now);
    provider = await make();
    use(provider);
  });
  afterEach(async () => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    await provider.close();
  });
}
