// Browser-database requests and cursors as promises. Continuations run in the request's success
// callback, while its transaction is still active, so a body may await several requests in turn.

import { asStorageError, storageFailure } from './storage-error';

/** The fallback message of a failed request without a message of its own. */
export const REQUEST_FAILED = 'IDB 请求失败';

/** The request's result, or a storage failure with its error's message (or `failure`). */
export function requestResult<T>(request: IDBRequest<T>, failure: string = REQUEST_FAILED): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(storageFailure(request.error?.message || failure));
  });
}

/** Walks a cursor while `visit` answers true and the range lasts. */
export function walkCursor<C extends IDBCursor>(request: IDBRequest<C | null>, failure: string, visit: (cursor: C) => boolean): Promise<void> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return resolve();
      try {
        if (visit(cursor)) cursor.continue();
        else resolve();
      } catch (error) {
        reject(asStorageError(error, failure));
      }
    };
    request.onerror = () => reject(storageFailure(request.error?.message || failure));
  });
}
