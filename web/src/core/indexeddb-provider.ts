// The persistent store: the IndexedDB database "quillmoor" at the current
// schema version.
import { computeStats } from "./activity";
import {
  buildActivity,
  buildEvent,
  buildFolder,
  buildFolders,
  buildLink,
  buildNote,
  buildTag,
  buildTask,
  carried,
  copyRecord,
  nextSortOrder,
  patchEvent,
  patchFolder,
  patchNote,
  patchTag,
  patchTask,
  withIdAndCreatedAt,
} from "./build";
import { checkTimeRange, countNotesOnDays, countsByDay, localDays, localDaySpan, notesOnDays, tasksDueBetween } from "./calendar-reads";
import type { DateKey } from "./ids";
import { firstOf, firstTasksOf, inOpenGroup, isTaggedNote, newestNotes, queryActivity, queryEvents, queryNotes, queryTasks, searchRecords, slice, sortByNumber, tasksInQueryOrder, timeOf } from "./filters";
import { abortReadWith, countInSteps, getAllInSteps, openExisting, readNewestFirst, requestResult } from "./idb";
import { BLOCKED_GRACE_MS, DatabaseUnavailableError, newerDatabaseMessage, openAtCurrentVersion, VERSION_CHANGE_MESSAGE } from "./idb-connection";
import { FIRST_TASKS_SCAN, firstByDueDate, firstByKey, firstBySortOrder, firstDueByDueOrder, firstTasksKey, inIdOrder, MAX_DATE_MS, NUMBER_KEYS, revive, reviveDates } from "./idb-reads";
import { settleStoredDueDays } from "./idb-due-days";
import { runWrite, type WriteWork } from "./idb-writes";
import { notFound, RESTORABLE_STORES, type AddedCounts, type DataProvider, type NoteWriteOptions, type NotFoundKind, type ReadOptions, type RestorableBatch, type RestorableStore, type TaskCompletion } from "./provider";
import { announceWrite, echoedWrite, PAGE_ID, WRITE_CHANNEL } from "./store-writes";
import { type ActivityEvent, type ActivityFilter, type ActivityMetadata, type ActivityStats, type ActivityType, type CalendarEvent, type CrossLink, type EventFilter, type EventInput, type EventPatch, type FirstTasks, type FirstTasksQuery, type OpenTaskGroup, type Folder, type FolderInput, type FolderPatch, type LinkInput, type Note, type NoteFilter, type NoteInput, type NotePatch, type NoteTemplate, type NoteTemplateInput, type NoteTemplatePatch, type SearchResult, type Tag, type TagPatch, type Task, type TaskFilter, type TaskInput, type TaskPatch, type TaskTemplate, type TaskTemplateInput, type WorkflowTemplate, type WorkflowTemplateInput } from "./records";
import { CURRENT_SCHEMA_VERSION } from "./version";
import { DB_NAME, STORES } from "./schema";
import { toStored } from "./index-keys";
import { StoreCache } from "./store-cache";
import { takePreUpgradeSnapshot } from "./snapshot";

/** The failure of every operation while no connection is open (before the start, or after a close). */
export const NOT_INITIALIZED = "The database is not open in this page. Reload the page to go on.";

export { BLOCKED_GRACE_MS, BLOCKED_MESSAGE, DatabaseUnavailableError, newerDatabaseMessage, VERSION_CHANGE_MESSAGE } from "./idb-connection";

/**
 * Records per request when a large store is read whole: unpacking a slice of notes takes some
 * milliseconds, and the first read of a view opened meanwhile waits behind one slice.
 */
export const READ_SLICE = 500;

export { WRITE_CHANNEL } from "./store-writes";

/** What the provider works on; the defaults are the page's own IndexedDB and local storage. */
export interface IndexedDbProviderOptions {
  factory?: IDBFactory;
  storage?: Pick<Storage, "setItem">;
  /** How long an upgrade may stay blocked before another window counts as holding the database. */
  blockedGraceMs?: number;
  /** Called after the connection closed itself because another window upgrades the database. */
  onVersionChange?: (message: string) => void;
}

/** `DataProvider` on the IndexedDB database "quillmoor". */
export class IndexedDbProvider implements DataProvider {
  readonly name = "indexeddb" as const;
  /** The open connection, or null before `init` and after `close`. */
  db: IDBDatabase | null = null;
  /** Why the connection went away when another window closed it, for the failures that follow. */
  private closedBecause: string | null = null;
  private readonly factory: IDBFactory;
  private readonly options: IndexedDbProviderOptions;
  // Mirrors of the two stores that lists and search read whole.
  private readonly caches: Record<string, StoreCache<{ id: string }>> = {
    [STORES.notes]: new StoreCache<Note>(),
    [STORES.tasks]: new StoreCache<Task>(),
  };
  private channel: BroadcastChannel | null = null;
  private listening = false;
  /** Writes begun and not yet finished; reads of the mirrors wait for them. */
  private readonly writing = new Set<Promise<unknown>>();

  constructor(options: IndexedDbProviderOptions = {}) {
    this.options = options;
    this.factory = options.factory ?? globalThis.indexedDB;
  }

  /** Snapshot when an existing database is older, open at the current version running missing migrations, then the bookkeeping. */
  async init(): Promise<void> {
    const found = await this.detectCurrentVersion();
    if (found > CURRENT_SCHEMA_VERSION) throw new DatabaseUnavailableError(newerDatabaseMessage(found));
    if (found > 0 && found < CURRENT_SCHEMA_VERSION) {
      console.info(`[quillmoor] Schema upgrade needed: v${found} → v${CURRENT_SCHEMA_VERSION}`);
      await takePreUpgradeSnapshot(
        { factory: this.factory, dbName: DB_NAME, storage: this.options.storage ?? globalThis.localStorage },
        found,
        CURRENT_SCHEMA_VERSION,
      );
    }
    const db = await openAtCurrentVersion(this.factory, found, this.options.blockedGraceMs ?? BLOCKED_GRACE_MS);
    this.closedBecause = null;
    db.onversionchange = () => {
      db.close();
      if (this.db === db) {
        this.db = null;
        this.closedBecause = VERSION_CHANGE_MESSAGE;
      }
      this.dropCaches();
      this.options.onVersionChange?.(VERSION_CHANGE_MESSAGE);
    };
    this.db = db;
    try {
      await settleStoredDueDays(db);
    } catch (error) {
      // Reads still give each due day's local date; only range reads by due time may miss a task.
      console.warn("[quillmoor] Could not move due days to this time zone:", error);
    }
    this.dropCaches();
    if (typeof BroadcastChannel !== "undefined" && !this.channel) {
      this.channel = new BroadcastChannel(WRITE_CHANNEL);
      // Another page wrote: our mirror of that store may be stale.
      this.channel.onmessage = (event) => this.caches[(event.data as { store?: string })?.store ?? ""]?.drop();
    }
    if (typeof window !== "undefined" && !this.listening) {
      this.listening = true;
      window.addEventListener("storage", this.onEcho);
    }
  }

  /** The installed schema version, 0 when there is no database (none is created) or it cannot be opened. */
  async detectCurrentVersion(): Promise<number> {
    const db = await openExisting(this.factory, DB_NAME);
    if (!db) return 0;
    const version = db.version;
    db.close();
    return version;
  }

  /** Closes the connection. */
  async close(): Promise<void> {
    this.db?.close();
    this.db = null;
    this.dropCaches();
    this.channel?.close();
    this.channel = null;
    if (this.listening) window.removeEventListener("storage", this.onEcho);
    this.listening = false;
  }

  /** The same announcement through local storage, for one whose channel message never came. */
  private readonly onEcho = (event: StorageEvent) => {
    const message = echoedWrite(event);
    if (message && message.from !== PAGE_ID) this.caches[message.store ?? ""]?.drop();
  };

  private dropCaches(): void {
    for (const cache of Object.values(this.caches)) cache.drop();
  }

  /** Brings the mirror up to date after a committed write and tells other pages. */
  private committed(store: string, change: { put: { id: string } } | { deleted: string }): void {
    const cache = this.caches[store];
    if (!cache) return;
    if ("put" in change) cache.put(copyRecord(change.put));
    else cache.delete(change.deleted);
    announceWrite(this.channel, store, "put" in change ? change.put.id : change.deleted);
  }

  /** Every record of a mirrored store (shared objects: copy before handing out). */
  private async mirrored<T>(store: string, signal?: AbortSignal): Promise<T[]> {
    // A list read after a save (a page left while its text was being written) shows that text.
    await this.writesSettled();
    return (await this.caches[store].all((unwanted) => this.getAllInSlices<{ id: string }>(store, unwanted), signal)) as T[];
  }

  /** The open connection; throws while there is none. */
  getDb(): IDBDatabase {
    if (!this.db) throw new DatabaseUnavailableError(this.closedBecause ?? NOT_INITIALIZED);
    return this.db;
  }

  /** A new transaction over stores. */
  tx(stores: string | string[], mode: IDBTransactionMode = "readonly"): IDBTransaction {
    return this.getDb().transaction(stores, mode);
  }

  /** Every record of a store in key order, dates revived. */
  async getAll<T>(store: string): Promise<T[]> {
    const records = await requestResult(this.tx(store).objectStore(store).getAll());
    return revive(records) as T[];
  }

  /**
   * Every record of a large store in key order, dates revived, read `READ_SLICE` at a time (by their key, the `id`): one
   * request for ten thousand records is unpacked in one long task that holds up a click, a slice
   * is a short one. Each slice is its own transaction, so the read is not one snapshot. Once
   * `signal` aborts, the slice under way is aborted and the read rejects with an `AbortError`.
   */
  async getAllInSlices<T>(store: string, signal?: AbortSignal): Promise<T[]> {
    const out: T[] = [];
    let after: IDBValidKey | undefined;
    for (;;) {
      const tx = this.tx(store);
      abortReadWith(tx, signal);
      const os = tx.objectStore(store);
      const range = after === undefined ? null : IDBKeyRange.lowerBound(after, true);
      const records = (await requestResult(os.getAll(range, READ_SLICE))) as Record<string, IDBValidKey>[];
      if (records.length === 0) return out;
      // Every large store is keyed by one field of its records.
      after = records[records.length - 1][os.keyPath as string];
      for (const record of revive(records)) out.push(record as T);
      if (records.length < READ_SLICE) return out;
    }
  }

  /** One record by key, dates revived, or null. */
  async getOne<T>(store: string, key: IDBValidKey): Promise<T | null> {
    const record: unknown = await requestResult(this.tx(store).objectStore(store).get(key));
    return record === undefined ? null : (revive([record])[0] as T);
  }

  /**
   * The one shape of every write: `work` runs in a single readwrite transaction
   * over `stores` and settles through `finish` or `fail` from its request
   * handlers; the answer is what it finished with, once the transaction has
   * committed. `fail` (or a throw) aborts the transaction, so nothing of it is kept.
   */
  private write<R>(
    stores: string | string[],
    work: WriteWork<R>,
    options?: IDBTransactionOptions,
  ): Promise<R> {
    const running = (async () => runWrite(this.getDb(), stores, work, options))();
    this.writing.add(running);
    const forget = () => this.writing.delete(running);
    running.then(forget, forget);
    return running;
  }

  /** Resolves once every write begun so far has finished, so a read of the mirror sees them all. */
  private async writesSettled(): Promise<void> {
    while (this.writing.size > 0) await Promise.allSettled([...this.writing]);
  }

  /**
   * Writes records in one transaction, all or none; resolves once it has committed. Asks the
   * engine to commit strictly (to disk, where it can tell): a batch is a whole import.
   */
  async putAll<T>(store: string, records: readonly T[]): Promise<T[]> {
    if (records.length === 0) return [];
    await this.write<void>(
      store,
      (tx, finish) => {
        const os = tx.objectStore(store);
        for (const record of records) os.put(toStored(store, record));
        // A failed put aborts the transaction, which the answer waits for.
        finish();
      },
      { durability: "strict" },
    );
    const cache = this.caches[store];
    if (cache) {
      for (const record of records) cache.put(copyRecord(record as { id: string }));
      announceWrite(this.channel, store);
    }
    return [...records];
  }

  /** Writes a record; resolves with it once the transaction has committed. */
  async put<T>(store: string, record: T): Promise<T> {
    await this.write<T>(store, (tx, finish, fail) => {
      const request = tx.objectStore(store).put(toStored(store, record));
      request.onsuccess = () => finish(record);
      request.onerror = () => fail(request.error);
    });
    this.committed(store, { put: record as { id: string } });
    return record;
  }

  /** Deletes by key; resolves once the transaction has committed. */
  async del(store: string, key: string): Promise<void> {
    await this.write<void>(store, (tx, finish, fail) => {
      const request = tx.objectStore(store).delete(key);
      request.onsuccess = () => finish();
      request.onerror = () => fail(request.error);
    });
    this.committed(store, { deleted: key });
  }

  /** Turns non-empty text in the date fields into date values, in place. */
  deserializeDates<T>(records: T[]): T[] {
    return reviveDates(records);
  }

  /**
   * Reads, changes and writes one record in a single readwrite transaction,
   * so two patches of one record in flight both land.
   */
  private async update<T>(store: string, key: string, kind: NotFoundKind, change: (stored: T) => T): Promise<T> {
    const result = await this.write<T>(store, (tx, finish, fail) => {
      const os = tx.objectStore(store);
      const read = os.get(key);
      read.onsuccess = () => {
        if (read.result === undefined) return fail(notFound(kind, key));
        try {
          const next = change(revive([read.result as T])[0]);
          os.put(toStored(store, next));
          finish(next);
        } catch (error) {
          fail(error);
        }
      };
      read.onerror = () => fail(read.error);
    });
    this.committed(store, { put: result as { id: string } });
    return result;
  }

  /** Creates a record at the next list position, counted and written in one transaction. */
  private async createOrdered<T>(store: string, build: (sortOrder: number) => T): Promise<T> {
    const [record] = await this.createAllOrdered(store, (first) => [build(first)]);
    this.committed(store, { put: record as { id: string } });
    return record;
  }

  /**
   * Writes the records `build` makes from the next free `sortOrder` of `store` in one
   * transaction, all or none; the mirror is the caller's to update.
   */
  private async createAllOrdered<T>(store: string, build: (firstSortOrder: number) => T[]): Promise<T[]> {
    return this.write<T[]>(store, (tx, finish, fail) => {
      const os = tx.objectStore(store);
      const put = (sortOrder: number) => {
        try {
          const made = build(sortOrder);
          for (const record of made) os.put(toStored(store, record));
          finish(made);
        } catch (error) {
          fail(error);
        }
      };
      if (os.indexNames.contains("sortOrder")) {
        // The largest numeric sortOrder is the last entry of the index below +Infinity.
        const cursor = os.index("sortOrder").openCursor(IDBKeyRange.upperBound(Infinity), "prev");
        cursor.onsuccess = () => put(cursor.result ? Math.floor(Number(cursor.result.key)) + 1 : 0);
        cursor.onerror = () => fail(cursor.error);
      } else {
        const all = os.getAll();
        all.onsuccess = () => put(nextSortOrder(all.result as { sortOrder: number }[]));
        all.onerror = () => fail(all.error);
      }
    });
  }

  async getNotes(filter?: NoteFilter, options?: ReadOptions): Promise<Note[]> {
    return queryNotes(await this.mirrored<Note>(STORES.notes, options?.signal), filter).map(copyRecord);
  }
  async getNote(id: string): Promise<Note | null> {
    return this.getOne<Note>(STORES.notes, id);
  }
  async createNote(input: NoteInput): Promise<Note> {
    return this.put(STORES.notes, buildNote(input, new Date()));
  }
  async createNotes(inputs: readonly NoteInput[]): Promise<Note[]> {
    const at = new Date();
    return this.putAll(STORES.notes, inputs.map((input) => buildNote(input, at)));
  }
  async updateNote(id: string, patch: NotePatch, options?: NoteWriteOptions): Promise<Note> {
    return this.update<Note>(STORES.notes, id, "Note", (stored) => patchNote(stored, patch, new Date(), options?.basedOn));
  }
  async deleteNote(id: string): Promise<void> {
    return this.del(STORES.notes, id);
  }
  async getArchivedNotes(limit?: number): Promise<Note[]> {
    return this.newestByKey("archivedAt", (n) => n.archived === true, limit);
  }

  async getPinnedNotes(): Promise<Note[]> {
    return this.newestByKey("pinnedAt", (n) => n.pinned === true && n.archived !== true);
  }

  async getTaggedNotes(limit?: number, options?: ReadOptions): Promise<Note[]> {
    return this.newestByKey("taggedAt", isTaggedNote, limit, options?.signal);
  }

  /**
   * The notes of one group, most recently updated first, ties in id order: through the index over
   * its stored key (see `index-keys`), whose key is the time the group sorts by, so the newest
   * `limit` with every note of an equal time are its first rows; from the mirror, by `inGroup`,
   * when that answers at once or the index is missing.
   */
  private async newestByKey(key: string, inGroup: (note: Note) => boolean, limit?: number, signal?: AbortSignal): Promise<Note[]> {
    const read = await this.keyedRead(STORES.notes, key, signal);
    if (!read) return slice(newestNotes(await this.mirrored<Note>(STORES.notes), inGroup), 0, limit).map(copyRecord);
    const found = limit === undefined ? ((await requestResult(read.getAll())) as Note[]) : (await readNewestFirst<Note>(read, NUMBER_KEYS, () => true, limit, Infinity)).found;
    return slice(newestNotes(revive(inIdOrder(found)), () => true), 0, limit);
  }

  /**
   * The index over one of the stored keys of `store` for a read that need not fill the mirror, once
   * every write begun has finished (a record saved a moment ago is read as saved); null when the
   * mirror is filled, which answers at once, or the database has no such index.
   */
  private async keyedRead(store: string, key: string, signal?: AbortSignal): Promise<IDBIndex | null> {
    await this.writesSettled();
    if (this.caches[store].filled) return null;
    const tx = this.tx(store);
    abortReadWith(tx, signal);
    const os = tx.objectStore(store);
    return os.indexNames.contains(key) ? os.index(key) : null;
  }

  async getRecentNotes(limit: number): Promise<Note[]> {
    const recent = { sortBy: "updated", sortOrder: "desc", limit } as const;
    if (this.caches[STORES.notes].filled || !this.hasUpdatedIndex()) {
      return queryNotes(await this.mirrored<Note>(STORES.notes), recent).map(copyRecord);
    }
    // The newest `limit` of each range hold the newest `limit` of all; whether that is every note does not matter here.
    return queryNotes(await this.walkNewest((n) => !n.archived, limit), recent);
  }

  private hasUpdatedIndex(): boolean {
    return this.tx(STORES.notes).objectStore(STORES.notes).indexNames.contains("updatedAt");
  }

  /**
   * The newest notes by the `updatedAt` index that `take` accepts, dates revived, in id order:
   * each of the index's two ranges (older records hold the time as text, which the index sorts
   * after every date) walked newest first until it gave `enough`.
   */
  private async walkNewest(take: (note: Note) => boolean, enough: number): Promise<Note[]> {
    await this.writesSettled();
    const index = this.tx(STORES.notes).objectStore(STORES.notes).index("updatedAt");
    const newest = (range: IDBKeyRange) => readNewestFirst<Note>(index, range, take, enough, Infinity);
    const [dated, texts] = await Promise.all([newest(IDBKeyRange.upperBound(new Date(MAX_DATE_MS))), newest(IDBKeyRange.lowerBound(""))]);
    return revive(inIdOrder([...dated.found, ...texts.found]));
  }

  async hasNotesOrTasks(): Promise<boolean> {
    // The first key alone: a count would walk every task.
    if ((await requestResult(this.tx(STORES.tasks).objectStore(STORES.tasks).openKeyCursor())) !== null) return true;
    // Walks only until the first note outside the Trash: usually the first one.
    const cursor = this.tx(STORES.notes).objectStore(STORES.notes).openCursor();
    return new Promise((resolve, reject) => {
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) resolve(false);
        else if (!(at.value as Note).archived) resolve(true);
        else at.continue();
      };
      cursor.onerror = () => reject(cursor.error ?? new Error("The IndexedDB request failed"));
    });
  }

  async getFirstTasks(query: FirstTasksQuery, options?: ReadOptions): Promise<FirstTasks> {
    const read = await this.firstTasksRead(query, options?.signal);
    // Otherwise only the whole list places these records.
    if (!read) return firstTasksOf(await this.mirrored<Task>(STORES.tasks, options?.signal), query);
    // In id order, then ordered as the whole list is, so equal keys fall as they do there.
    const candidates = queryTasks(revive(inIdOrder(read.records)));
    return firstOf(tasksInQueryOrder(candidates, query), query.limit, read.whole);
  }

  /**
   * A bounded read that holds the first tasks of `query` (all of them when `whole`), raw as stored;
   * null when a filled mirror answers at once or no index orders these tasks as the list does.
   */
  private async firstTasksRead(query: FirstTasksQuery, signal?: AbortSignal): Promise<{ records: Task[]; whole: boolean } | null> {
    const key = firstTasksKey(query);
    if (key) {
      // Aborted, the transaction stops the walk between its reads: a view left asks for no more.
      const index = await this.keyedRead(STORES.tasks, key, signal);
      if (index && query.order === "sortOrder" && query.within && "dueBefore" in query.within) {
        // Many tasks due by then: a bounded walk in list order rather than every one of them.
        const before = timeOf(query.within.dueBefore);
        // Only whether they are more than a scan: their keys up to one more, not a count of them all.
        const due = (await requestResult(index.getAllKeys(IDBKeyRange.upperBound(before, true), FIRST_TASKS_SCAN + 1))).length;
        if (due > FIRST_TASKS_SCAN) return firstDueByDueOrder(index.objectStore.index("dueOrder"), before, query.limit);
      }
      if (index) return firstByKey(index, query);
      if (this.caches[STORES.tasks].filled) return null;
    }
    const tx = this.tx(STORES.tasks);
    abortReadWith(tx, signal);
    const store = tx.objectStore(STORES.tasks);
    // A filled mirror answers at once; without it, only an index that orders as the list does.
    if (this.caches[STORES.tasks].filled || query.order === "completed" || !store.indexNames.contains(query.order)) return null;
    const read = query.order === "sortOrder" ? await firstBySortOrder(store) : await firstByDueDate(store, query.dueFrom);
    return read && { records: revive(read.records), whole: read.whole };
  }

  async getTasks(filter?: TaskFilter, options?: ReadOptions): Promise<Task[]> {
    if (filter?.completed === false && filter.dueBy) {
      // Open tasks due by a time (Today's list) are a range of their own index.
      const read = await this.keyedRead(STORES.tasks, "openDue", options?.signal);
      if (read) return queryTasks(revive(inIdOrder(await getAllInSteps<Task>(read, IDBKeyRange.upperBound(timeOf(filter.dueBy))))), filter);
    }
    return queryTasks(await this.mirrored<Task>(STORES.tasks, options?.signal), filter).map(copyRecord);
  }
  async getOpenTasksWithoutDueDate(options?: ReadOptions): Promise<Task[]> {
    const read = await this.keyedRead(STORES.tasks, "undatedOrder", options?.signal);
    if (!read) return queryTasks(await this.mirrored<Task>(STORES.tasks, options?.signal), { completed: false }).filter((t) => !t.dueDate).map(copyRecord);
    return queryTasks(revive(inIdOrder(await getAllInSteps<Task>(read, null))));
  }
  async countOpenTasks(group: OpenTaskGroup, options?: ReadOptions): Promise<number> {
    const read = await this.keyedRead(STORES.tasks, "undated" in group ? "undatedOrder" : "openDue", options?.signal);
    if (!read) return (await this.mirrored<Task>(STORES.tasks, options?.signal)).filter((t) => inOpenGroup(t, group)).length;
    // Counted by the database in steps: no record is read, and no other read waits long behind it.
    return countInSteps(read, "undated" in group ? null : IDBKeyRange.upperBound(timeOf(group.dueBefore), true));
  }
  async getTask(id: string): Promise<Task | null> {
    return this.getOne<Task>(STORES.tasks, id);
  }
  async createTask(input: TaskInput): Promise<Task> {
    return this.createOrdered(STORES.tasks, (sortOrder) => buildTask(input, sortOrder, new Date()));
  }
  async updateTask(id: string, patch: TaskPatch): Promise<Task> {
    return this.update<Task>(STORES.tasks, id, "Task", (stored) => patchTask(stored, patch, new Date()));
  }
  async setTaskCompleted(id: string, completed: boolean): Promise<TaskCompletion> {
    // Read and written in one transaction: two pages' transactions on the task run one after the
    // other, so only the first finds it open.
    let changed = false;
    const task = await this.update<Task>(STORES.tasks, id, "Task", (stored) => {
      changed = stored.completed !== completed;
      return patchTask(stored, { completed }, new Date());
    });
    return { task, changed };
  }
  async deleteTask(id: string): Promise<void> {
    return this.del(STORES.tasks, id);
  }

  async getTags(): Promise<Tag[]> {
    return this.getAll<Tag>(STORES.tags);
  }
  async createTag(name: string, color?: string | null, system?: boolean): Promise<Tag> {
    return this.put(STORES.tags, buildTag(name, color, system, new Date()));
  }
  async createTags(names: readonly string[]): Promise<Tag[]> {
    const at = new Date();
    return this.putAll(STORES.tags, names.map((name) => buildTag(name, null, undefined, at)));
  }
  async deleteTag(id: string): Promise<void> {
    return this.del(STORES.tags, id);
  }
  async updateTag(id: string, patch: TagPatch): Promise<Tag> {
    return this.update<Tag>(STORES.tags, id, "Tag", (stored) => patchTag(stored, patch));
  }

  async getFolders(): Promise<Folder[]> {
    return sortByNumber(await this.getAll<Folder>(STORES.folders), (f) => f.sortOrder);
  }
  async createFolder(name: string, parentId?: string | null): Promise<Folder> {
    return this.createOrdered(STORES.folders, (sortOrder) => buildFolder(name, parentId, sortOrder, new Date()));
  }
  async createFolders(inputs: readonly FolderInput[]): Promise<Folder[]> {
    if (inputs.length === 0) return [];
    const at = new Date();
    const made = await this.createAllOrdered(STORES.folders, (first) => buildFolders(inputs, first, at));
    for (const folder of made) this.committed(STORES.folders, { put: folder });
    return made;
  }
  async updateFolder(id: string, patch: FolderPatch): Promise<Folder> {
    // Every folder is read in the same transaction, so the subtree check sees what the write changes.
    const folder = await this.write<Folder>(STORES.folders, (tx, finish, fail) => {
      const os = tx.objectStore(STORES.folders);
      const all = os.getAll();
      all.onsuccess = () => {
        try {
          const next = patchFolder(revive(all.result as Folder[]), id, patch);
          os.put(next);
          finish(next);
        } catch (error) {
          fail(error);
        }
      };
      all.onerror = () => fail(all.error);
    });
    return folder;
  }
  async deleteFolder(id: string): Promise<void> {
    return this.del(STORES.folders, id);
  }

  async getLinks(sourceType: string, sourceId: string): Promise<CrossLink[]> {
    const tx = this.tx(STORES.links);
    const os = tx.objectStore(STORES.links);
    if (typeof sourceType === "string" && typeof sourceId === "string" && os.indexNames.contains("source")) {
      // Equal index keys come out in primary-key order: the same as scanning the store.
      const found = await requestResult(os.index("source").getAll([sourceType, sourceId]));
      return revive(found as CrossLink[]);
    }
    const all = revive((await requestResult(os.getAll())) as CrossLink[]);
    return all.filter((l) => l.sourceType === sourceType && l.sourceId === sourceId);
  }
  async createLink(input: LinkInput): Promise<CrossLink> {
    return this.put(STORES.links, buildLink(input, new Date()));
  }
  async createLinks(inputs: readonly LinkInput[]): Promise<CrossLink[]> {
    const at = new Date();
    return this.putAll(STORES.links, inputs.map((input) => buildLink(input, at)));
  }
  async deleteLink(id: string): Promise<void> {
    return this.del(STORES.links, id);
  }

  async search(query: string): Promise<SearchResult[]> {
    this.getDb();
    const [notes, tasks] = await Promise.all([this.mirrored<Note>(STORES.notes), this.mirrored<Task>(STORES.tasks)]);
    return searchRecords(notes, tasks, query);
  }
  async getDailyNote(date: string): Promise<Note | null> {
    const os = this.tx(STORES.notes).objectStore(STORES.notes);
    if (typeof date === "string" && os.indexNames.contains("dailyDate")) {
      // The index holds equal keys in primary-key order, so this is the first in storage order.
      const found: unknown = await requestResult(os.index("dailyDate").get(date));
      return found === undefined ? null : revive([found as Note])[0];
    }
    const notes = revive((await requestResult(os.getAll())) as Note[]);
    return notes.find((n) => n.dailyDate === date) ?? null;
  }

  async getNoteTemplates(): Promise<NoteTemplate[]> {
    return sortByNumber(await this.getAll<NoteTemplate>(STORES.noteTemplates), (t) => t.sortOrder);
  }
  async getNoteTemplate(id: string): Promise<NoteTemplate | null> {
    return this.getOne<NoteTemplate>(STORES.noteTemplates, id);
  }
  async createNoteTemplate(input: NoteTemplateInput): Promise<NoteTemplate> {
    return this.put(STORES.noteTemplates, withIdAndCreatedAt(input, new Date()));
  }
  async updateNoteTemplate(id: string, patch: NoteTemplatePatch): Promise<NoteTemplate> {
    return this.update<NoteTemplate>(STORES.noteTemplates, id, "Template", (stored) => ({ ...stored, ...carried(patch), id: stored.id }));
  }
  async deleteNoteTemplate(id: string): Promise<void> {
    return this.del(STORES.noteTemplates, id);
  }

  async getTaskTemplates(): Promise<TaskTemplate[]> {
    return sortByNumber(await this.getAll<TaskTemplate>(STORES.taskTemplates), (t) => t.sortOrder);
  }
  async createTaskTemplate(input: TaskTemplateInput): Promise<TaskTemplate> {
    return this.put(STORES.taskTemplates, withIdAndCreatedAt(input, new Date()));
  }
  async deleteTaskTemplate(id: string): Promise<void> {
    return this.del(STORES.taskTemplates, id);
  }

  async getWorkflowTemplates(): Promise<WorkflowTemplate[]> {
    return sortByNumber(await this.getAll<WorkflowTemplate>(STORES.workflowTemplates), (t) => t.sortOrder);
  }
  async createWorkflowTemplate(input: WorkflowTemplateInput): Promise<WorkflowTemplate> {
    return this.put(STORES.workflowTemplates, withIdAndCreatedAt(input, new Date()));
  }
  async deleteWorkflowTemplate(id: string): Promise<void> {
    return this.del(STORES.workflowTemplates, id);
  }

  async getEvents(filter?: EventFilter): Promise<CalendarEvent[]> {
    return queryEvents(await this.getAll<CalendarEvent>(STORES.events), filter);
  }
  async getEvent(id: string): Promise<CalendarEvent | null> {
    return this.getOne<CalendarEvent>(STORES.events, id);
  }
  async createEvent(input: EventInput): Promise<CalendarEvent> {
    return this.put(STORES.events, buildEvent(input, new Date()));
  }
  async updateEvent(id: string, patch: EventPatch): Promise<CalendarEvent> {
    return this.update<CalendarEvent>(STORES.events, id, "Event", (stored) => patchEvent(stored, patch, new Date()));
  }
  async deleteEvent(id: string): Promise<void> {
    return this.del(STORES.events, id);
  }

  async logActivity(type: ActivityType, metadata?: ActivityMetadata): Promise<ActivityEvent> {
    return this.put(STORES.activity, buildActivity(type, metadata, new Date()));
  }
  async getActivityEvents(filter?: ActivityFilter): Promise<ActivityEvent[]> {
    const { since, until } = filter ?? {};
    const store = this.tx(STORES.activity).objectStore(STORES.activity);
    if ((since || until) && store.indexNames.contains("timestamp")) {
      // A day's events through the time index, not a read of the whole log; the
      // index gives equal times in id order, as the store does.
      if (since && until && since > until) return [];
      const range = since && until ? IDBKeyRange.bound(since, until) : since ? IDBKeyRange.lowerBound(since) : IDBKeyRange.upperBound(until);
      const found = await requestResult(store.index("timestamp").getAll(range));
      return queryActivity(revive(found) as ActivityEvent[], filter);
    }
    return queryActivity(await this.getAllInSlices<ActivityEvent>(STORES.activity), filter);
  }
  async getStats(timeZone?: string, options?: ReadOptions): Promise<ActivityStats> {
    return computeStats(await this.getAllInSlices<ActivityEvent>(STORES.activity, options?.signal), new Date(), timeZone);
  }
  async putActivity(event: ActivityEvent): Promise<void> {
    await this.put(STORES.activity, event);
  }

  async addMissing(batch: RestorableBatch): Promise<AddedCounts> {
    const counts = Object.fromEntries(RESTORABLE_STORES.map((s) => [s, 0])) as AddedCounts;
    const stores = RESTORABLE_STORES.filter((store) => (batch[store]?.length ?? 0) > 0);
    if (stores.length === 0) return counts;
    // One transaction over every store, committed strictly: a restore is kept whole or not at all.
    const added = await this.write<[RestorableStore, { id: string }][]>(
      stores.map((store) => STORES[store]),
      (tx, finish) => {
        const added: [RestorableStore, { id: string }][] = [];
        for (const store of stores) {
          const os = tx.objectStore(STORES[store]);
          for (const record of batch[store] ?? []) {
            // `add` never replaces: a key that exists fails this one request only.
            const request = os.add(toStored(STORES[store], record));
            request.onsuccess = () => added.push([store, record]);
            request.onerror = (event) => {
              if (request.error?.name !== "ConstraintError") return;
              event.preventDefault();
              event.stopPropagation();
            };
          }
        }
        // Filled by the requests above before the transaction commits, which the answer waits for.
        finish(added);
      },
      { durability: "strict" },
    );
    for (const [store, record] of added) {
      this.committed(STORES[store], { put: record });
      counts[store]++;
    }
    return counts;
  }

  async getNotesOnDays(first: DateKey, last: DateKey): Promise<Note[]> {
    const { start, end } = localDaySpan(first, last);
    // A note saved a moment ago is listed on its day, as the whole list would list it.
    await this.writesSettled();
    const store = this.tx(STORES.notes).objectStore(STORES.notes);
    if (this.caches[STORES.notes].filled || !store.indexNames.contains("createdAt") || !store.indexNames.contains("dailyDate")) {
      return notesOnDays(await this.mirrored<Note>(STORES.notes), first, last).map(copyRecord);
    }
    if (first > last) return [];
    // A journal note is found by its day, any other by its creation; text-dated
    // records sort after every date in the index, so all of them are read and
    // sorted out once their dates are revived.
    const created = store.index("createdAt");
    const found = await Promise.all([
      requestResult(created.getAll(IDBKeyRange.bound(start, end, false, true))),
      requestResult(created.getAll(IDBKeyRange.lowerBound(""))),
      requestResult(store.index("dailyDate").getAll(IDBKeyRange.bound(first, last))),
    ]);
    return notesOnDays(revive(inIdOrder(found.flat() as Note[])), first, last);
  }

  async countNotesOnDays(first: DateKey, last: DateKey): Promise<Map<DateKey, number>> {
    const days = localDays(first, last);
    await this.writesSettled();
    const store = this.tx(STORES.notes).objectStore(STORES.notes);
    if (this.caches[STORES.notes].filled || !store.indexNames.contains("calendarAt") || !store.indexNames.contains("dailyDate")) {
      return countNotesOnDays(await this.mirrored<Note>(STORES.notes), first, last);
    }
    if (days.length === 0) return new Map();
    // The database counts each day's notes filed by creation: none of them is read. Journal
    // notes are few: read whole and counted as the whole-store read counts them.
    const filed = store.index("calendarAt");
    const [counts, journal] = await Promise.all([
      Promise.all(days.map((d) => requestResult(filed.count(IDBKeyRange.bound(d.start.getTime(), d.end.getTime(), false, true))))),
      requestResult(store.index("dailyDate").getAll(IDBKeyRange.bound(first, last))) as Promise<Note[]>,
    ]);
    const byKey = new Map(days.map((d, i) => [d.key, i]));
    for (const [key, n] of countNotesOnDays(journal, first, last)) counts[byKey.get(key)!] += n;
    return countsByDay(days, counts);
  }

  async getTasksDueBetween(from: Date, to: Date): Promise<Task[]> {
    checkTimeRange(from, to);
    await this.writesSettled();
    const store = this.tx(STORES.tasks).objectStore(STORES.tasks);
    if (this.caches[STORES.tasks].filled || !store.indexNames.contains("dueDate")) {
      return tasksDueBetween(await this.mirrored<Task>(STORES.tasks), from, to).map(copyRecord);
    }
    if (from > to) return [];
    const due = store.index("dueDate");
    const found = await Promise.all([
      requestResult(due.getAll(IDBKeyRange.bound(from, to))),
      requestResult(due.getAll(IDBKeyRange.lowerBound(""))),
    ]);
    return tasksDueBetween(revive(inIdOrder(found.flat() as Task[])), from, to);
  }
}
