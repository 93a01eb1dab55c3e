// Small promise wrappers over IndexedDB requests and transactions.

/** Resolves with a request's result, rejects with its error. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("The IndexedDB request failed"));
  });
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
