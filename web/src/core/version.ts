// The versions this build carries. The application version comes from the
// desktop configuration at build time; the schema version is the last migration's.
import { MIGRATIONS } from "./schema";

declare const __QM_APP_VERSION__: string;

/** The application version, written into backups, snapshots and the schema bookkeeping, and shown in the sidebar. */
export const APP_VERSION: string = __QM_APP_VERSION__;

/** The database schema version this build reads and writes: the version of its last migration. */
export const CURRENT_SCHEMA_VERSION: number = MIGRATIONS[MIGRATIONS.length - 1].version;
