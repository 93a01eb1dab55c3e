// The schema bookkeeping in `_meta`: which version the database was upgraded
// to and from, and every upgrade it went through.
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

/**
 * Records one upgrade from `from` to `to` in `_meta` inside the upgrade's own
 * transaction, so the bookkeeping commits with the schema or not at all; does
 * nothing without `_meta`. A failed write is a warning and never aborts the
 * upgrade.
 */
export function writeSchemaMeta(tx: IDBTransaction, from: number, to: number, appVersion: string): void {
  const warn = (error: unknown) => console.warn("[quillmoor] Failed to record migration meta:", error);
  const spare = (request: IDBRequest) => {
    request.onerror = (event) => {
      // Handled here so the upgrade itself still commits.
      event.preventDefault();
      event.stopPropagation();
      warn(request.error);
    };
  };
  try {
    if (!tx.db.objectStoreNames.contains(META_STORE)) return;
    const store = tx.objectStore(META_STORE);
    const now = new Date().toISOString();
    const version: SchemaVersionMeta = { key: "schema_version", version: to, appVersion, upgradedAt: now, upgradedFrom: from };
    spare(store.put(version));
    const read = store.get("migration_history");
    spare(read);
    // Put from the success callback itself: the transaction is still active there.
    read.onsuccess = () => {
      try {
        const stored = read.result as MigrationHistoryMeta | undefined;
        const entries = Array.isArray(stored?.entries) ? stored.entries : [];
        const next: MigrationHistoryMeta = { key: "migration_history", entries: [...entries, { from, to, appVersion, timestamp: now }] };
        spare(store.put(next));
      } catch (error) {
        warn(error);
      }
    };
  } catch (error) {
    warn(error);
  }
}
