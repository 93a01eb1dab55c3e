// The two providers as contract-test subjects, each on a store of its own.
import { IDBFactory } from "fake-indexeddb";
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
