// One browser-database transaction around an asynchronous body: it answers the body's result once
// the transaction has committed, and aborts it when the body fails.

import { asStorageError, storageFailure } from './storage-error';

const ABORTED = 'IndexedDB 事务中止';
const ERRORED = 'IndexedDB 事务错误';
const NO_RESULT = 'IndexedDB 事务完成但无结果';

/**
 * Runs `body` in a transaction over `scope`. The body may only await requests of that
 * transaction: anything else lets it commit early, which is reported as a result-less completion.
 */
export function runTransaction<T>(
  db: IDBDatabase,
  scope: readonly string[],
  mode: IDBTransactionMode,
  body: (transaction: IDBTransaction) => Promise<T>,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let settled = false;
    let outcome: { value: T } | undefined;
    const fail = (error: unknown, fallback: string) => {
      if (settled) return;
      settled = true;
      reject(asStorageError(error, fallback));
    };
    let transaction: IDBTransaction;
    try {
      transaction = db.transaction([...scope], mode);
    } catch (error) {
      fail(error, ERRORED);
      return;
    }
    transaction.oncomplete = () => {
      if (settled) return;
      settled = true;
      if (outcome) resolve(outcome.value);
      else reject(storageFailure(NO_RESULT));
    };
    transaction.onabort = () => fail(transaction.error, ABORTED);
    transaction.onerror = (event) => fail((event.target as IDBRequest | null)?.error ?? transaction.error, ERRORED);
    body(transaction).then(
      (value) => {
        outcome = { value };
      },
      (error: unknown) => {
        fail(error, ABORTED);
        try {
          transaction.abort();
        } catch {
          // The transaction has already ended; there is nothing left to abort.
        }
      },
    );
  });
}
