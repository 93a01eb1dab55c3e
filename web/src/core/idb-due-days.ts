// Stored due instants of date-only tasks follow the zone the profile is open in.
// Reads already give a due day's local midnight; this keeps what the store holds
// (the `dueDate` and `openDue` indexes) in the same order, so a range read by
// due time finds a due day's task after the profile has moved to another zone.
import { settleDueDay } from "./due-day";
import { timeOf } from "./filters";
import { toStored } from "./index-keys";
import { runWrite } from "./idb-writes";
import { META_STORE, STORES } from "./schema";

/** The `_meta` record naming the zone the stored instants of due days were written for. */
export const DUE_DAY_ZONE_KEY = "due_day_zone";

function platformZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone ?? "";
  } catch {
    return "";
  }
}

/**
 * When the zone differs from the one the store's due days were last written for, rewrites each
 * date-only task whose stored due instant is not its day's local midnight here, and records the
 * zone, all in one transaction. Resolves with how many tasks it rewrote.
 */
export async function settleStoredDueDays(db: IDBDatabase, zone: string = platformZone()): Promise<number> {
  if (!db.objectStoreNames.contains(STORES.tasks) || !db.objectStoreNames.contains(META_STORE)) return 0;
  if (!db.transaction(STORES.tasks).objectStore(STORES.tasks).indexNames.contains("dueDay")) return 0;
  return runWrite<number>(db, [STORES.tasks, META_STORE], (tx, finish, fail) => {
    const meta = tx.objectStore(META_STORE);
    const marker = meta.get(DUE_DAY_ZONE_KEY);
    marker.onerror = () => fail(marker.error);
    marker.onsuccess = () => {
      if ((marker.result as { zone?: unknown } | undefined)?.zone === zone) {
        finish(0);
        return;
      }
      let rewritten = 0;
      let seen = false;
      // Only the tasks with a due day, through their index.
      const cursor = tx.objectStore(STORES.tasks).index("dueDay").openCursor();
      cursor.onerror = () => fail(cursor.error);
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) {
          // A store without due days has nothing to keep in step: no zone to record.
          if (!seen) {
            finish(0);
            return;
          }
          const put = meta.put({ key: DUE_DAY_ZONE_KEY, zone });
          put.onerror = () => fail(put.error);
          put.onsuccess = () => finish(rewritten);
          return;
        }
        seen = true;
        const value = at.value as Record<string, unknown>;
        const settled = settleDueDay({ ...value });
        if (timeOf(settled.dueDate) !== timeOf(value.dueDate)) {
          at.update(toStored(STORES.tasks, settled));
          rewritten++;
        }
        at.continue();
      };
    };
  });
}
