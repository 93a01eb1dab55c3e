// Small promise wrappers over IndexedDB requests and transactions.

/** Resolves with a request's result, rejects with its error. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("The IndexedDB request failed"));
  });
}

/**
 * Aborts the read-only transaction `tx` once `signal` aborts, so that the database stops on its
 * requests and their records are never unpacked; their requests then fail with an `AbortError`.
 * Throws at once when `signal` has aborted already.
 */
export function abortReadWith(tx: IDBTransaction, signal: AbortSignal | undefined): void {
  if (!signal) return;
  signal.throwIfAborted();
  const stop = () => {
    try {
      tx.abort();
    } catch (error) {
      // Finished already: nothing is left to stop.
      if (!(error instanceof DOMException && error.name === "InvalidStateError")) throw error;
    }
  };
  signal.addEventListener("abort", stop, { once: true });
  const forget = () => signal.removeEventListener("abort", stop);
  tx.addEventListener("complete", forget);
  tx.addEventListener("abort", forget);
}

/** An error for a transaction that ended without committing. */
export function abortError(tx: IDBTransaction): Error {
  return tx.error ?? new DOMException("The write was not saved: the database transaction was aborted.", "AbortError");
}

/**
 * Resolves when the transaction has committed; rejects when it errors or
 * aborts, so a write is never reported as saved before it is on disk.
 */
export function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(abortError(tx));
    // An error aborts the transaction; `onabort` then carries the failure.
  });
}

/**
 * Opens a database by name without a version and hands back the connection,
 * or null when it does not exist (the upgrade it would need is aborted so
 * nothing gets created) or cannot be opened.
 */
export function openExisting(factory: IDBFactory, name: string): Promise<IDBDatabase | null> {
  return new Promise((resolve) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(name);
    } catch {
      // A factory that refuses to open (storage disabled) has no database to find.
      resolve(null);
      return;
    }
    let aborted = false;
    request.onupgradeneeded = () => {
      aborted = true;
      request.transaction?.abort();
    };
    request.onsuccess = () => {
      if (aborted) {
        request.result.close();
        resolve(null);
      } else resolve(request.result);
    };
    request.onerror = (event) => {
      // An aborted creation reports an error: expected, not worth the console's attention.
      event.preventDefault?.();
      resolve(null);
    };
    request.onblocked = () => {};
  });
}

/** What `readNewestFirst` found in one key range of an index. */
export interface NewestFirst<T> {
  /** The values `keep` accepted, newest key first. */
  found: T[];
  /** How many values were looked at. */
  seen: number;
  /** The newest key left unread, or undefined when the range was read to its end. */
  next: IDBValidKey | undefined;
}

/** The key `position` entries below the newest of `range` (0 is the newest), or undefined when there are fewer. */
function keyFromTop(index: IDBIndex, range: IDBKeyRange | null, position: number): Promise<IDBValidKey | undefined> {
  return new Promise((resolve, reject) => {
    const request = index.openKeyCursor(range, "prev");
    let moved = position === 0;
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return resolve(undefined);
      if (moved) return resolve(cursor.key);
      moved = true;
      cursor.advance(position);
    };
    request.onerror = () => reject(request.error ?? new Error("The IndexedDB request failed"));
  });
}

interface KeySpan {
  lower?: IDBValidKey;
  upper?: IDBValidKey;
  lowerOpen: boolean;
  upperOpen: boolean;
}

function toRange({ lower, upper, lowerOpen, upperOpen }: KeySpan): IDBKeyRange | null {
  if (lower === undefined) return upper === undefined ? null : IDBKeyRange.upperBound(upper, upperOpen);
  return upper === undefined ? IDBKeyRange.lowerBound(lower, lowerOpen) : IDBKeyRange.bound(lower, upper, lowerOpen, upperOpen);
}

/** Whether two keys are the same key, by the database's own comparison. */
function sameKey(a: IDBValidKey, b: unknown): boolean {
  return IDBKeyRange.only(a).includes(b);
}

/** Entries the first request of `readNewestFirst` reads; each further one reads twice as many. */
const NEWEST_FIRST_CHUNK = 50;

/**
 * Reads an index's range newest key first until `enough` values were accepted or `scan` looked
 * at, in requests of growing size rather than a cursor step per value (a step is a round trip,
 * and a thousand of them cost more than the values they bring). Every value whose key equals a
 * value read is read too, so what is unread is older than all that was. All requests go to
 * `index`'s one transaction.
 */
export async function readNewestFirst<T>(index: IDBIndex, range: IDBKeyRange, keep: (value: T) => boolean, enough: number, scan: number): Promise<NewestFirst<T>> {
  let span: KeySpan = { lower: range.lower as IDBValidKey | undefined, upper: range.upper as IDBValidKey | undefined, lowerOpen: range.lowerOpen, upperOpen: range.upperOpen };
  // Never more at first than could be wanted were every value accepted.
  let size = Math.max(1, Math.min(NEWEST_FIRST_CHUNK, enough));
  const found: T[] = [];
  let seen = 0;
  for (;;) {
    if (found.length >= enough || seen >= scan) return { found, seen, next: await keyFromTop(index, toRange(span), 0) };
    const edge = await keyFromTop(index, toRange(span), Math.min(size, scan - seen) - 1);
    const chunk = edge === undefined ? span : { ...span, lower: edge, lowerOpen: false };
    const values = (await requestResult(index.getAll(toRange(chunk)))) as T[];
    for (let i = values.length - 1; i >= 0; i--) {
      seen++;
      if (keep(values[i])) found.push(values[i]);
    }
    // An edge on the range's own closed lower bound leaves nothing below it.
    if (edge === undefined || (span.lower !== undefined && sameKey(edge, span.lower))) return { found, seen, next: undefined };
    span = { ...span, upper: edge, upperOpen: true };
    size *= 2;
  }
}

/**
 * Entries one request of a stepped count or read goes over at most. WebKit answers the
 * requests of every transaction one after another, so a count or read of a whole large
 * index keeps the next view's first read waiting until it is done; in steps, that read
 * waits for one step at most.
 */
export const COUNT_STEP = 1000;
export const READ_STEP = 250;

/** The part of `range` (every key when null) from `key` on, `key` itself left out when `open`. */
function rangeFrom(range: IDBKeyRange | null, key: IDBValidKey, open: boolean): IDBKeyRange {
  return toRange({ lower: key, lowerOpen: open, upper: range?.upper as IDBValidKey | undefined, upperOpen: range?.upperOpen ?? false }) as IDBKeyRange;
}

/** The first key of `range` in `direction`, or undefined when it holds none. */
async function edgeKey(index: IDBIndex, range: IDBKeyRange | null, direction: IDBCursorDirection): Promise<IDBValidKey | undefined> {
  return (await requestResult(index.openKeyCursor(range, direction)))?.key;
}

/** The keys of `range` strictly between `a` and `b`, or at `a` and `b` too when `closed`. */
function between(range: IDBKeyRange | null, a: number, b: number, closed: boolean): IDBKeyRange | null {
  const lower = range?.lower as number | undefined;
  const upper = range?.upper as number | undefined;
  const from = lower !== undefined && lower > a ? { key: lower, open: range!.lowerOpen } : { key: a, open: !closed };
  const to = upper !== undefined && upper < b ? { key: upper, open: range!.upperOpen } : { key: b, open: !closed };
  if (from.key > to.key || (from.key === to.key && (from.open || to.open))) return null;
  return IDBKeyRange.bound(from.key, to.key, from.open, to.open);
}

/**
 * How many entries an index of number keys holds in `range`, about `step` a request: the span
 * between its lowest and highest finite key is counted in pieces, each as wide as the last
 * piece's count says should hold `step` entries (a cursor moved on by a count is far slower
 * in WebKit than a count of as many entries). Infinite keys are counted on their own.
 */
export async function countInSteps(index: IDBIndex, range: IDBKeyRange | null, step = COUNT_STEP): Promise<number> {
  const count = async (part: IDBKeyRange | null) => (part ? requestResult(index.count(part)) : 0);
  const finite = between(range, -Infinity, Infinity, false);
  const infinite = (key: number) => (between(range, key, key, true) ? count(IDBKeyRange.only(key)) : 0);
  const [low, high, below, above] = await Promise.all([
    finite && edgeKey(index, finite, "next"),
    finite && edgeKey(index, finite, "prev"),
    infinite(-Infinity),
    infinite(Infinity),
  ]);
  let total = below + above;
  if (typeof low !== "number" || typeof high !== "number") return total;
  let from = low;
  let width = (high - low) / 32;
  for (;;) {
    // Never narrower than the keys can tell apart, so every piece moves on.
    width = Math.max(width, Math.abs(from) * 1e-12, 1e-9);
    const to = from + width;
    if (to >= high) return total + (await count(IDBKeyRange.bound(from, high)));
    const n = await count(IDBKeyRange.bound(from, to, false, true));
    total += n;
    width *= n === 0 ? 4 : Math.min(4, Math.max(0.25, step / n));
    from = to;
  }
}

/**
 * Every value of `range` in index order, `step` a request (more only where one key holds more):
 * each request ends before the last key it reached, whose values are then read on their own.
 * `index`'s key path must be a single property.
 */
export async function getAllInSteps<T>(index: IDBIndex, range: IDBKeyRange | null, step = READ_STEP): Promise<T[]> {
  const keyPath = index.keyPath as string;
  const out: T[] = [];
  let part = range;
  for (;;) {
    const values = (await requestResult(index.getAll(part, step))) as (T & Record<string, IDBValidKey>)[];
    if (values.length < step) {
      out.push(...values);
      return out;
    }
    const last = values[values.length - 1][keyPath];
    for (const value of values) {
      if (sameKey(last, value[keyPath])) break;
      out.push(value);
    }
    out.push(...((await requestResult(index.getAll(IDBKeyRange.only(last)))) as T[]));
    // The range's own last key: nothing lies past it.
    if (range?.upper !== undefined && sameKey(last, range.upper)) return out;
    part = rangeFrom(range, last, true);
  }
}
