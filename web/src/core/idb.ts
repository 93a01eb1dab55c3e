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
    if (edge === undefined || (span.lower !== undefined && IDBKeyRange.only(edge).includes(span.lower))) return { found, seen, next: undefined };
    span = { ...span, upper: edge, upperOpen: true };
    size *= 2;
  }
}
