// Opening the database "quillmoor" at the current schema version: the upgrade
// with its migrations and bookkeeping, and the ways an open can fail.
import { DB_NAME, pendingMigrations } from "./schema";
import { writeSchemaMeta } from "./schema-meta";
import { APP_VERSION, CURRENT_SCHEMA_VERSION } from "./version";

/** Why `init` failed when another window holds the database open at an older version. */
export const BLOCKED_MESSAGE =
  "The database is open in another window of quillmoor that uses an older version. Close the other quillmoor windows and reload this page.";

/** The database cannot be used by this page as it stands; the message tells the user what to do. */
export class DatabaseUnavailableError extends Error {
  override name = "DatabaseUnavailableError";
}

/** How long a blocked upgrade waits for the blocking connections to close before it gives up. */
export const BLOCKED_GRACE_MS = 3000;

/** Why the connection was dropped when another window asked for a newer version. */
export const VERSION_CHANGE_MESSAGE =
  "The database was closed because another window of quillmoor is upgrading it. Reload this page to go on.";

/** Why `init` failed on a database written by a later version of the program. */
export function newerDatabaseMessage(found: number): string {
  return (
    `The database was written by a newer version of quillmoor (schema version ${found}); ` +
    `this version (${APP_VERSION}) reads schema version ${CURRENT_SCHEMA_VERSION}. Update quillmoor to open your data.`
  );
}

/**
 * Opens "quillmoor" at the current schema version, running the missing migrations and the
 * bookkeeping inside the upgrade; `found` is the version installed before. Fails with a
 * `DatabaseUnavailableError` for a newer database or an upgrade blocked past `blockedGraceMs`.
 */
export function openAtCurrentVersion(factory: IDBFactory, found: number, blockedGraceMs: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let settled = false;
    let blockedTimer: ReturnType<typeof setTimeout> | undefined;
    const request = factory.open(DB_NAME, CURRENT_SCHEMA_VERSION);
    request.onupgradeneeded = (event) => {
      clearTimeout(blockedTimer);
      const from = event.oldVersion || 0;
      const db = request.result;
      const tx = request.transaction!;
      const steps = pendingMigrations(from, CURRENT_SCHEMA_VERSION);
      for (const m of steps) {
        console.info(`[quillmoor] Running migration v${m.version}: ${m.description}`);
        m.migrate(db, tx);
      }
      writeSchemaMeta(tx, from, CURRENT_SCHEMA_VERSION, APP_VERSION);
      console.info(`[quillmoor] Schema upgraded from v${from} to v${CURRENT_SCHEMA_VERSION} (${steps.length} migrations)`);
    };
    request.onsuccess = () => {
      clearTimeout(blockedTimer);
      if (settled) {
        // init already failed as blocked; the late connection is not wanted.
        request.result.close();
        return;
      }
      settled = true;
      resolve(request.result);
    };
    request.onerror = () => {
      clearTimeout(blockedTimer);
      if (settled) return;
      settled = true;
      const error = request.error;
      if (error?.name === "VersionError") reject(new DatabaseUnavailableError(newerDatabaseMessage(found), { cause: error }));
      else reject(error ?? new Error("The database could not be opened"));
    };
    // A connection that is closing (a read of this page finishing, a window
    // letting go on `versionchange`) also reports `blocked`; only one that
    // stays open past the grace is another window holding the database.
    request.onblocked = () => {
      if (settled || blockedTimer !== undefined) return;
      blockedTimer = setTimeout(() => {
        if (settled) return;
        settled = true;
        reject(new DatabaseUnavailableError(BLOCKED_MESSAGE));
      }, blockedGraceMs);
    };
  });
}
