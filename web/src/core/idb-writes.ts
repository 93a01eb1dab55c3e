// The one shape of every write of the persistent store: work in a single
// readwrite transaction, answered once the transaction has committed.
import { transactionDone } from "./idb";

/** What a write does inside its transaction; it settles through `finish` or `fail` from its request handlers. */
export type WriteWork<R> = (tx: IDBTransaction, finish: (result: R) => void, fail: (error: unknown) => void) => void;

/**
 * Runs `work` in one readwrite transaction of `db` over `stores`; resolves with what it finished
 * with once the transaction has committed. `fail` (or a throw) aborts the transaction, so
 * nothing of it is kept.
 */
export async function runWrite<R>(db: IDBDatabase, stores: string | string[], work: WriteWork<R>, options?: IDBTransactionOptions): Promise<R> {
  const tx = db.transaction(stores, "readwrite", options);
  const done = transactionDone(tx);
  // Failures surface through the awaited promise below, not as unhandled ones.
  done.catch(() => {});
  const result = await new Promise<R>((resolve, reject) => {
    const fail = (error: unknown) => {
      abortQuietly(tx);
      reject(error instanceof Error ? error : new Error("The write failed", { cause: error }));
    };
    try {
      work(tx, resolve, fail);
    } catch (error) {
      fail(error);
    }
  });
  await done;
  return result;
}

/** Aborts a transaction that may already be finishing on its own (after a failed request). */
function abortQuietly(tx: IDBTransaction): void {
  try {
    tx.abort();
  } catch (error) {
    // Only an InvalidStateError comes here: the transaction is already done or aborting.
    if (!(error instanceof DOMException)) throw error;
  }
}
