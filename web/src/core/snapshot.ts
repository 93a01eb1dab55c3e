// The copy of every store written to local storage before an upgrade, so a
// failed migration can never take the user's only copy with it.
import { abortError, openExisting } from "./idb";
import { APP_VERSION } from "./version";

/** The local-storage key of the pre-upgrade snapshot. */
export const AUTO_BACKUP_KEY = "quillmoor_auto_backup";

/** The longest snapshot text stored; local storage holds about 5 MiB per origin. */
export const AUTO_BACKUP_MAX_CHARS = 5 * 1024 * 1024;

/** The snapshot as stored (JSON): every store of the old database with its records. */
export interface AutoBackup {
  createdAt: string;
  fromVersion: number;
  toVersion: number;
  appVersion: string;
  stores: Record<string, unknown[]>;
  counts: Record<string, number>;
}

/** Where the snapshot is read from and written to. */
export interface SnapshotTarget {
  factory: IDBFactory;
  dbName: string;
  storage: Pick<Storage, "setItem">;
}

function readAllStores(db: IDBDatabase): Promise<Record<string, unknown[]>> {
  const names = Array.from(db.objectStoreNames);
  const stores: Record<string, unknown[]> = {};
  if (names.length === 0) return Promise.resolve(stores);
  return new Promise((resolve, reject) => {
    const tx = db.transaction(names, "readonly");
    // Resolve only once the transaction has ended: a connection closed while
    // it runs stays open until then and blocks the upgrade that follows.
    tx.oncomplete = () => resolve(stores);
    tx.onabort = () => reject(abortError(tx));
    const settle = (name: string, records: unknown[]) => {
      stores[name] = records;
    };
    for (const name of names) {
      const request = tx.objectStore(name).getAll();
      request.onsuccess = () => settle(name, request.result);
      request.onerror = (event) => {
        // One unreadable store must not cost the others: it counts as empty.
        event.preventDefault();
        event.stopPropagation();
        settle(name, []);
      };
    }
  });
}

/**
 * Writes the snapshot of the database before it is upgraded from `fromVersion`
 * to `toVersion`. Never fails: every problem becomes a console warning and the
 * upgrade goes on.
 */
export async function takePreUpgradeSnapshot(target: SnapshotTarget, fromVersion: number, toVersion: number): Promise<void> {
  try {
    const db = await openExisting(target.factory, target.dbName);
    if (!db) {
      console.warn("[quillmoor] Could not open DB for pre-migration backup");
      return;
    }
    let stores: Record<string, unknown[]>;
    try {
      stores = await readAllStores(db);
    } finally {
      db.close();
    }
    const counts: Record<string, number> = {};
    let total = 0;
    for (const [name, records] of Object.entries(stores)) {
      counts[name] = records.length;
      total += records.length;
    }
    const backup: AutoBackup = {
      createdAt: new Date().toISOString(),
      fromVersion,
      toVersion,
      appVersion: APP_VERSION,
      stores,
      counts,
    };
    const text = JSON.stringify(backup);
    if (text.length > AUTO_BACKUP_MAX_CHARS) {
      const mib = (text.length / 1024 / 1024).toFixed(1);
      console.warn(`[quillmoor] Auto-backup too large (${mib}MB). Use Settings → Export for a full backup before updating.`);
      return;
    }
    target.storage.setItem(AUTO_BACKUP_KEY, text);
    const kib = (text.length / 1024).toFixed(1);
    console.info(
      `[quillmoor] Pre-migration backup created: ${total} records from ${Object.keys(stores).length} stores (v${fromVersion} → v${toVersion}, ${kib}KB)`,
    );
  } catch (error) {
    console.warn("[quillmoor] Pre-migration backup failed (non-fatal):", error);
  }
}
