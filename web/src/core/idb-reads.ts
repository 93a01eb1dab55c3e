// Reads of the persistent store through its indexes: the bounded first screens of
// lists, and how stored records become the records' own form.
import { tasksInQueryOrder, timeOf } from "./filters";
import { readNewestFirst, requestResult } from "./idb";
import { settleDueDay } from "./due-day";
import { dropIndexKeys } from "./index-keys";
import type { FirstTasksQuery, Task } from "./records";

/** The latest time a Date can hold: the top of the index's date range. */
export const MAX_DATE_MS = 8.64e15;

/**
 * Tasks read at most for a list's first screen (a few milliseconds in Chromium): a list with
 * fewer of its tasks among them shows what they hold until the whole list has been read.
 */
export const FIRST_TASKS_SCAN = 400;

/** Every number key, the range the `sortOrder` index orders like the whole list. */
export const NUMBER_KEYS = IDBKeyRange.bound(-Infinity, Infinity);

/** Every text key: older records hold dates as ISO text, which an index sorts after every date. */
export const TEXT_KEYS = IDBKeyRange.bound("", [], false, true);

const DATE_FIELDS = ["createdAt", "updatedAt", "completedAt", "dueDate", "startTime", "endTime"] as const;

/** Turns non-empty text in the date fields into date values and due days into their local due dates, in place. */
export function reviveDates<T>(records: T[]): T[] {
  for (const record of records) {
    if (!record || typeof record !== "object") continue;
    const r = record as Record<string, unknown>;
    for (const field of DATE_FIELDS) {
      const value = r[field];
      if (typeof value === "string" && value !== "") r[field] = new Date(value);
    }
    // A date-only due date is its day's midnight in the zone the profile is open in now.
    settleDueDay(r);
  }
  return records;
}

/** Records as read from the database turned into the records' own form: dates revived, index keys dropped. */
export function revive<T>(records: T[]): T[] {
  return dropIndexKeys(reviveDates(records));
}

/** The first tasks of `query` from the index over its group's stored key (see `firstTasksKey`). */
export async function firstByKey(index: IDBIndex, query: FirstTasksQuery): Promise<{ records: Task[]; whole: boolean }> {
  if (query.order === "completed") {
    // Newest completion first; every task of a completion time read is read too.
    const { found, next } = await readNewestFirst<Task>(index, NUMBER_KEYS, (t) => query.keep(revive([t])[0]), query.limit, FIRST_TASKS_SCAN);
    return { records: found, whole: next === undefined };
  }
  if (query.order === "sortOrder" && query.within && "dueBefore" in query.within) {
    // Every open task due before the time: the whole of what the list shows.
    const before = IDBKeyRange.upperBound(timeOf(query.within.dueBefore), true);
    return { records: (await requestResult(index.getAll(before))) as Task[], whole: true };
  }
  const range = query.order === "dueDate" ? IDBKeyRange.lowerBound(timeOf(query.dueFrom)) : null;
  // A few more than the screen first: each record read costs the next view clicked its time
  // (WebKit reads one request after another), and most screens keep every record of their index.
  const few = 2 * query.limit + 1;
  if (few < FIRST_TASKS_SCAN) {
    const read = await readFromStart(index, range, few);
    // More kept than the screen shows: its rows and `complete` are those of the longer read.
    if (read.whole || tasksInQueryOrder(revive(read.records.map((t) => ({ ...t }))), query).length > query.limit) return read;
  }
  return readFromStart(index, range, FIRST_TASKS_SCAN);
}

/** The first `count` records of `range` in index order, less those of the last key read, which may go on past it. */
async function readFromStart(index: IDBIndex, range: IDBKeyRange | null, count: number): Promise<{ records: Task[]; whole: boolean }> {
  const records = (await requestResult(index.getAll(range, count))) as (Task & Record<string, number>)[];
  if (records.length < count) return { records, whole: true };
  const keyName = index.keyPath as string;
  const last = records[records.length - 1][keyName];
  return { records: records.filter((r) => r[keyName] < last), whole: false };
}

/**
 * The first tasks by `sortOrder`, in that order (equal ones by id, as the whole list has them);
 * null when a task's `sortOrder` is not a number, which the index does not place as the list does.
 */
export async function firstBySortOrder(store: IDBObjectStore): Promise<{ records: Task[]; whole: boolean } | null> {
  const index = store.index("sortOrder");
  const [total, numbered, records] = await Promise.all([
    requestResult(store.count()),
    requestResult(index.count(NUMBER_KEYS)),
    requestResult(index.getAll(NUMBER_KEYS, FIRST_TASKS_SCAN)) as Promise<Task[]>,
  ]);
  if (numbered !== total) return null;
  return { records, whole: records.length === total };
}

/** Tasks looked at, at most, for the first open tasks due before a time in list order. */
export const FIRST_DUE_SCAN = 2 * FIRST_TASKS_SCAN;

/**
 * The first open tasks due before `before` (a time) in list order, from the `dueOrder` index
 * (the open tasks with a due date by their place in the list, a position that is no number
 * last, as the list puts it) `batch` records at a time until `limit` are found or
 * `FIRST_DUE_SCAN` looked at: exactly the start of the whole list, which the whole range of the
 * due index would give only after every one of them is read.
 */
export async function firstDueByDueOrder(index: IDBIndex, before: number, limit: number, batch = Math.min(FIRST_TASKS_SCAN, 2 * limit + 1)): Promise<{ records: Task[]; whole: boolean }> {
  type Stored = Task & { openDue?: number } & Record<string, unknown>;
  const keyName = index.keyPath as string;
  const found: Stored[] = [];
  let seen = 0;
  // The last record read: the index orders equal positions by id, so reading goes on after it.
  let after: { order: number; id: string } | undefined;
  for (;;) {
    const range = after ? IDBKeyRange.bound(after.order, Infinity) : NUMBER_KEYS;
    const records = (await requestResult(index.getAll(range, batch))) as Stored[];
    const last = after;
    const fresh = last ? records.filter((r) => Number(r[keyName]) > last.order || r.id > last.id) : records;
    for (const r of fresh) if (r.openDue !== undefined && r.openDue < before) found.push(r);
    seen += fresh.length;
    if (records.length < batch) return { records: found, whole: true };
    // Equal positions filling a whole batch: what was read is still the start of the list.
    if (found.length >= limit || seen >= FIRST_DUE_SCAN || fresh.length === 0) return { records: found, whole: false };
    const end = records[records.length - 1];
    after = { order: Number(end[keyName]), id: end.id };
  }
}

/**
 * Every task due at or after `from` up to the last due time the read reached (all of them when
 * `whole`), dated and text-dated alike; null when the text-dated ones are too many to read here.
 */
export async function firstByDueDate(store: IDBObjectStore, from: Date): Promise<{ records: Task[]; whole: boolean } | null> {
  const index = store.index("dueDate");
  const dates = IDBKeyRange.bound(from, new Date(MAX_DATE_MS));
  const [allKeys, dateKeys, textKeys, dated, texts] = await Promise.all([
    requestResult(index.count()),
    requestResult(index.count(IDBKeyRange.bound(new Date(-MAX_DATE_MS), new Date(MAX_DATE_MS)))),
    requestResult(index.count(TEXT_KEYS)),
    requestResult(index.getAll(dates, FIRST_TASKS_SCAN)) as Promise<Task[]>,
    requestResult(index.getAll(TEXT_KEYS, FIRST_TASKS_SCAN)) as Promise<Task[]>,
  ]);
  // Due dates of another kind (numbers) sort where the list would not put them.
  if (dateKeys + textKeys !== allKeys || textKeys > FIRST_TASKS_SCAN) return null;
  const whole = dated.length < FIRST_TASKS_SCAN;
  // Past the last due time read, tasks may be missing (the rest of its equal dates among them).
  const before = whole ? Infinity : timeOf(dated[dated.length - 1].dueDate);
  const records = [...dated, ...texts].filter((t) => timeOf(t.dueDate) < before);
  return { records, whole };
}

/**
 * The stored key whose index holds the tasks of `query` in its order, where the query says which
 * group they are in; undefined for a query over any task.
 */
export function firstTasksKey(query: FirstTasksQuery): string | undefined {
  if (query.order === "completed") return "doneAt";
  if (query.order === "dueDate") return query.within === "open" ? "openDue" : undefined;
  if (!query.within) return undefined;
  return "undated" in query.within ? "undatedOrder" : "openDue";
}

/**
 * Records found by several index reads, each once, in id order: the order of
 * the whole store, so equal sort keys keep the order a whole read gives them.
 */
export function inIdOrder<T extends { id: string }>(records: T[]): T[] {
  const byId = new Map<string, T>();
  for (const record of records) byId.set(record.id, record);
  return [...byId.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}
