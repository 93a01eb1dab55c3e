// The schema bookkeeping in `_meta`: which version the database was upgraded
// to and from, and every upgrade it went through.
import { transactionDone } from "./idb";
import { META_STORE } from "./schema";

/** The record "schema_version" of `_meta`. */
export interface SchemaVersionMeta {
  key: "schema_version";
  version: number;
  appVersion: string;
  upgradedAt: string;
  upgradedFrom: number;
}

/** One upgrade in the history. */
export interface MigrationHistoryEntry {
  from: number;
  to: number;
  appVersion: string;
  timestamp: string;
}

/** The record "migration_history" of `_meta`, oldest upgrade first. */
export interface MigrationHistoryMeta {
  key: "migration_history";
  entries: MigrationHistoryEntry[];
}

/** Records one upgrade from `from` to `to` in `_meta`, in one transaction; does nothing without `_meta`. */
export async function recordSchemaMeta(db: IDBDatabase, from: number, to: number, appVersion: string): Promise<void> {
  if (!db.objectStoreNames.contains(META_STORE)) return;
  const tx = db.transaction(META_STORE, "readwrite");
  const done = transactionDone(tx);
  const store = tx.objectStore(META_STORE);
  const now = new Date().toISOString();
  const version: SchemaVersionMeta = { key: "schema_version", version: to, appVersion, upgradedAt: now, upgradedFrom: from };
  store.put(version);
  const read = store.get("migration_history");
  // Put from the success callback itself: the transaction is still active there.
  read.onsuccess = () => {
    const stored = read.result as MigrationHistoryMeta | undefined;
    const entries = Array.isArray(stored?.entries) ? stored.entries : [];
    const next: MigrationHistoryMeta = { key: "migration_history", entries: [...entries, { from, to, appVersion, timestamp: now }] };
    store.put(next);
  };
  await done;
}
