// Databases as older versions of the app left them, built from a small data
// description with raw IndexedDB calls (deliberately not through the current
// schema code, so a change there cannot silently change the fixtures).

interface OldStore {
  name: string;
  keyPath: string;
  indexes: [string, string | string[]][];
}

/** The stores each older schema version had. */
export const OLD_SCHEMAS: Record<number, OldStore[]> = {
  1: [
    { name: "notes", keyPath: "id", indexes: [["folderId", "folderId"], ["updatedAt", "updatedAt"], ["createdAt", "createdAt"], ["pinned", "pinned"], ["archived", "archived"], ["dailyDate", "dailyDate"]] },
    { name: "tasks", keyPath: "id", indexes: [["completed", "completed"], ["priority", "priority"], ["dueDate", "dueDate"], ["parentId", "parentId"], ["sortOrder", "sortOrder"]] },
    { name: "tags", keyPath: "id", indexes: [] },
    { name: "folders", keyPath: "id", indexes: [["parentId", "parentId"], ["sortOrder", "sortOrder"]] },
    { name: "links", keyPath: "id", indexes: [["source", ["sourceType", "sourceId"]], ["target", ["targetType", "targetId"]]] },
  ],
  2: [
    { name: "noteTemplates", keyPath: "id", indexes: [["builtIn", "builtIn"], ["sortOrder", "sortOrder"]] },
    { name: "taskTemplates", keyPath: "id", indexes: [["builtIn", "builtIn"], ["sortOrder", "sortOrder"]] },
    { name: "workflowTemplates", keyPath: "id", indexes: [["builtIn", "builtIn"], ["sortOrder", "sortOrder"]] },
  ],
  3: [{ name: "events", keyPath: "id", indexes: [["startTime", "startTime"], ["endTime", "endTime"], ["allDay", "allDay"]] }],
  4: [
    { name: "_meta", keyPath: "key", indexes: [] },
    { name: "_settings", keyPath: "key", indexes: [] },
  ],
  5: [{ name: "activity", keyPath: "id", indexes: [["type", "type"], ["timestamp", "timestamp"]] }],
};

/** The indexes versions 6 to 9 added to existing stores (over keys the records carry). */
export const OLD_ADDED_INDEXES: Record<number, Record<string, string[]>> = {
  6: { notes: ["archivedAt", "pinnedAt"], tasks: ["undatedOrder", "openDue", "doneAt"] },
  7: { tasks: ["dueDay"] },
  8: { tasks: ["dueOrder"] },
  9: { notes: ["taggedAt"] },
};

/**
 * The index keys versions 6 and 8 stored in the records below, by id (records of `extra` bring
 * their own); version 9 stored none, the note below having no tag.
 */
const V6_KEYS: Record<string, Record<string, number>> = {
  b00000000000400000001: { openDue: Date.parse("2024-02-01T00:00:00.000Z") },
  b00000000000400000002: { undatedOrder: 1, openDue: -Infinity },
};
const V8_KEYS: Record<string, Record<string, number>> = {
  b00000000000400000001: { dueOrder: 0 },
  b00000000000400000002: { dueOrder: 1 },
};

/** A record as a database at `version` stored it, with the index keys of that version. */
function storedAt(version: number, record: Record<string, unknown>): Record<string, unknown> {
  const id = record.id as string;
  return { ...record, ...(version >= 6 ? V6_KEYS[id] : {}), ...(version >= 8 ? V8_KEYS[id] : {}) };
}

/** Records each version's stores held; old versions stored some dates as ISO text. */
export const OLD_RECORDS: Record<string, Record<string, unknown>[]> = {
  notes: [
    { id: "a00000000000400000001", title: "Old note", content: "kept words here", format: "markdown", folderId: null, tagIds: [], pinned: false, archived: false, wordCount: 3, dailyDate: null, createdAt: "2024-01-02T03:04:05.000Z", updatedAt: new Date("2024-01-03T00:00:00.000Z") },
  ],
  tasks: [
    { id: "b00000000000400000001", title: "Old task", description: "", completed: false, completedAt: null, priority: 3, dueDate: "2024-02-01T00:00:00.000Z", recurrence: null, tagIds: [], parentId: null, sortOrder: 0, createdAt: "2024-01-02T03:04:05.000Z", updatedAt: "2024-01-02T03:04:05.000Z" },
    { id: "b00000000000400000002", title: "Blank due", description: "", completed: false, completedAt: null, priority: 2, dueDate: "", recurrence: null, tagIds: [], parentId: null, sortOrder: 1, createdAt: "2024-01-02T03:04:05.000Z", updatedAt: "2024-01-02T03:04:05.000Z" },
  ],
  tags: [{ id: "c00000000000400000001", name: "Personal", color: "#ff0000", createdAt: "2024-01-01T00:00:00.000Z" }],
  folders: [],
  links: [],
  noteTemplates: [{ id: "d00000000000400000001", name: "Mine", description: "", content: "# {{title}}", category: "custom", tagNames: [], builtIn: false, sortOrder: 0, createdAt: "2024-01-01T00:00:00.000Z" }],
  taskTemplates: [],
  workflowTemplates: [],
  events: [{ id: "e00000000000400000001", title: "Old event", startTime: "2024-05-01T09:00:00.000Z", endTime: "2024-05-01T10:00:00.000Z", allDay: false, color: null, location: null, description: "", tagIds: [], recurrence: null, timezone: null, createdAt: "2024-01-01T00:00:00.000Z", updatedAt: "2024-01-01T00:00:00.000Z" }],
  _meta: [],
  _settings: [],
  activity: [],
};

/** The stores of a database at `version`. */
export function oldStoreNames(version: number): string[] {
  const names: string[] = [];
  for (let v = 1; v <= version; v++) names.push(...(OLD_SCHEMAS[v] ?? []).map((s) => s.name));
  return names;
}

/** Creates the database "quillmoor" at an older `version` with its records, and closes it. */
export function buildOldDatabase(factory: IDBFactory, version: number, extra: Record<string, unknown[]> = {}): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = factory.open("quillmoor", version);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (let v = 1; v <= version; v++) {
        for (const spec of OLD_SCHEMAS[v] ?? []) {
          const store = db.createObjectStore(spec.name, { keyPath: spec.keyPath });
          for (const [name, keyPath] of spec.indexes) store.createIndex(name, keyPath, { unique: false });
          for (const record of OLD_RECORDS[spec.name] ?? []) store.put(storedAt(version, record));
          for (const record of (extra[spec.name] as Record<string, unknown>[]) ?? []) store.put(record);
        }
        for (const [name, indexes] of Object.entries(OLD_ADDED_INDEXES[v] ?? {})) {
          const store = request.transaction!.objectStore(name);
          for (const index of indexes) store.createIndex(index, index, { unique: false });
        }
      }
    };
    request.onsuccess = () => {
      request.result.close();
      resolve();
    };
    request.onerror = () => reject(request.error);
  });
}
