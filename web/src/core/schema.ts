// The database's shape, built by ordered migrations. Each step only creates
// what is missing, so a database that already has a store keeps it as it is.
import { dueOnDay, inferDueDay } from "./due-day";
import { KEY_INDEXES, toStored } from "./index-keys";

/** The database name. */
export const DB_NAME = "quillmoor";

/** The ten data stores (the bookkeeping stores `_meta` and `_settings` are not among them). */
export const STORES = Object.freeze({
  notes: "notes",
  tasks: "tasks",
  tags: "tags",
  folders: "folders",
  links: "links",
  noteTemplates: "noteTemplates",
  taskTemplates: "taskTemplates",
  workflowTemplates: "workflowTemplates",
  events: "events",
  activity: "activity",
} as const);

/** The name of one data store. */
export type StoreName = (typeof STORES)[keyof typeof STORES];

/** The store of the schema bookkeeping records. */
export const META_STORE = "_meta";
/** A store kept for compatibility; nothing reads or writes it. */
export const SETTINGS_STORE = "_settings";

/** One index of a store: its name and key path (the field of its own name unless given). */
export interface IndexSpec {
  name: string;
  keyPath?: string | string[];
}

/** One store: its name, key path and indexes in creation order. */
export interface StoreSpec {
  name: string;
  keyPath: string;
  indexes: IndexSpec[];
}

/** One versioned schema step, run inside the upgrade transaction. */
export interface Migration {
  version: number;
  description: string;
  migrate: (db: IDBDatabase, tx: IDBTransaction) => void;
}

const idx = (...names: string[]): IndexSpec[] => names.map((name) => ({ name }));

/** Every store of the current schema, by the migration that creates it. */
export const STORE_SPECS: Readonly<Record<number, StoreSpec[]>> = Object.freeze({
  1: [
    { name: "notes", keyPath: "id", indexes: idx("folderId", "updatedAt", "createdAt", "pinned", "archived", "dailyDate") },
    { name: "tasks", keyPath: "id", indexes: idx("completed", "priority", "dueDate", "parentId", "sortOrder") },
    { name: "tags", keyPath: "id", indexes: [] },
    { name: "folders", keyPath: "id", indexes: idx("parentId", "sortOrder") },
    {
      name: "links",
      keyPath: "id",
      indexes: [
        { name: "source", keyPath: ["sourceType", "sourceId"] },
        { name: "target", keyPath: ["targetType", "targetId"] },
      ],
    },
  ],
  2: [
    { name: "noteTemplates", keyPath: "id", indexes: idx("builtIn", "sortOrder") },
    { name: "taskTemplates", keyPath: "id", indexes: idx("builtIn", "sortOrder") },
    { name: "workflowTemplates", keyPath: "id", indexes: idx("builtIn", "sortOrder") },
  ],
  3: [{ name: "events", keyPath: "id", indexes: idx("startTime", "endTime", "allDay") }],
  4: [
    { name: "_meta", keyPath: "key", indexes: [] },
    { name: "_settings", keyPath: "key", indexes: [] },
  ],
  5: [{ name: "activity", keyPath: "id", indexes: idx("type", "timestamp") }],
});

/** Creates each store of the list that the database lacks, with its indexes. */
export function createMissingStores(db: IDBDatabase, specs: StoreSpec[]): void {
  for (const spec of specs) {
    if (db.objectStoreNames.contains(spec.name)) continue;
    const store = db.createObjectStore(spec.name, { keyPath: spec.keyPath });
    for (const index of spec.indexes) store.createIndex(index.name, index.keyPath ?? index.name, { unique: false });
  }
}

const step = (version: number, description: string): Migration => ({
  version,
  description,
  migrate: (db) => createMissingStores(db, STORE_SPECS[version]),
});

/**
 * Adds the indexes over the stored keys of notes and tasks (see `index-keys`) and writes the keys
 * into every record that lacks them, inside the upgrade transaction: all of it commits or none.
 */
export function addKeyIndexes(db: IDBDatabase, tx: IDBTransaction): void {
  for (const name of ["notes", "tasks"] as const) {
    if (!db.objectStoreNames.contains(name)) continue;
    const store = tx.objectStore(name);
    for (const index of KEY_INDEXES[name]) if (!store.indexNames.contains(index)) store.createIndex(index, index, { unique: false });
    const cursor = store.openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return;
      // Most notes are in no group: only a record whose keys change is written again.
      const value = at.value as Record<string, unknown>;
      const stored = toStored(name, value);
      if (KEY_INDEXES[name].some((key) => stored[key] !== value[key])) at.update(stored);
      at.continue();
    };
  }
}

/**
 * The step that adds the index over the stored key `key` of `store` (see `index-keys`) and writes
 * the key into each record that lacks it; nothing when an earlier step of this upgrade made the
 * index with every key already.
 */
export function addKeyIndex(name: "notes" | "tasks", key: string): Migration["migrate"] {
  return (db, tx) => {
    if (!db.objectStoreNames.contains(name)) return;
    const store = tx.objectStore(name);
    if (store.indexNames.contains(key)) return;
    store.createIndex(key, key, { unique: false });
    const cursor = store.openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return;
      // Read again: a step before may walk the records in the same transaction, one request ahead
      // of this walk, and may just have written this one (with every key).
      const read = store.get(at.primaryKey);
      read.onsuccess = () => {
        const value = read.result as Record<string, unknown>;
        const stored = toStored(name, value);
        if (KEY_INDEXES[name].some((k) => stored[k] !== value[k])) store.put(stored);
      };
      at.continue();
    };
  };
}

/**
 * Gives each task whose due date was kept as the local start or end of a day (how date-only due
 * dates were stored before) that day as its `dueDay`, read in the zone the upgrade runs in, which
 * is where the profile was written. Other due dates are times of their own and stay as they are.
 */
export function addDueDays(db: IDBDatabase, tx: IDBTransaction): void {
  if (!db.objectStoreNames.contains("tasks")) return;
  const store = tx.objectStore("tasks");
  // Only tasks with a due day are in this index: no null is an index key.
  if (!store.indexNames.contains("dueDay")) store.createIndex("dueDay", "dueDay", { unique: false });
  const cursor = store.openCursor();
  cursor.onsuccess = () => {
    const at = cursor.result;
    if (!at) return;
    const value = at.value as Record<string, unknown>;
    if (value.dueDay == null && value.dueDate != null && value.dueDate !== "") {
      const day = inferDueDay(value.dueDate instanceof Date ? value.dueDate : new Date(value.dueDate as string));
      // The day's local midnight, as every due day is stored, with the index keys of that time.
      if (day) at.update(toStored("tasks", { ...value, dueDay: day, dueDate: dueOnDay(day) }));
    }
    at.continue();
  };
}

/** The schema steps, oldest first; the last one's version is the current schema. */
export const MIGRATIONS: readonly Migration[] = Object.freeze([
  step(1, "Core: notes, tasks, tags, folders, cross-links"),
  step(2, "Templates: noteTemplates, taskTemplates, workflowTemplates"),
  step(3, "Calendar: events"),
  step(4, "Meta: schema version tracking + app settings store"),
  step(5, "Activity: activity event log for karma/streaks"),
  { version: 6, description: "Index keys: Trash, pinned notes, open and completed tasks", migrate: addKeyIndexes },
  { version: 7, description: "Due days: date-only due dates keep their calendar day", migrate: addDueDays },
  { version: 8, description: "Index keys: open tasks with a due date in list order", migrate: addKeyIndex("tasks", "dueOrder") },
  { version: 9, description: "Index keys: tagged notes outside the Trash", migrate: addKeyIndex("notes", "taggedAt") },
  { version: 10, description: "Index keys: notes the calendar files by creation time", migrate: addKeyIndex("notes", "calendarAt") },
]);

/** The migrations a database at `from` needs to reach `to`, in order. */
export function pendingMigrations(from: number, to: number): Migration[] {
  return MIGRATIONS.filter((m) => m.version > from && m.version <= to);
}
