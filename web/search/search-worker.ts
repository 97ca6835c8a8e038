// The library's background search: started for one request and ended after it. It opens the
// document store read-only, so it never creates, migrates or overwrites a document.

import { createDocumentStore, loadLoro } from '../persistence/index';
import { searchLibrary } from './library-search';
import { openTitleCache } from './title-cache';
import { convertStatusRecords } from './library-status';
import type { SearchRequest, StatusRequest, WorkerMessage } from './search-protocol';
import { SEARCH_UNREADABLE } from './search-protocol';

const scope = self as unknown as { postMessage(message: WorkerMessage): void; onmessage: ((event: MessageEvent<SearchRequest | StatusRequest>) => void) | null };

async function search(request: SearchRequest): Promise<void> {
  let store;
  try {
    await loadLoro();
    store = createDocumentStore({ backend: 'indexeddb', readOnly: true, databaseName: request.databaseName });
    // Opens the database: a store that cannot be opened fails the search as a whole.
    await store.getWatermarks(request.documentIds[0] ?? '');
  } catch {
    store?.close();
    scope.postMessage({ kind: 'error', message: SEARCH_UNREADABLE });
    return;
  }
  const cache = await openTitleCache();
  try {
    const progress = (completed: number, total: number) => scope.postMessage({ kind: 'progress', completed, total });
    const result = await searchLibrary(store, request.query, request.documentIds, progress, undefined, cache);
    scope.postMessage({ kind: 'result', result });
  } finally {
    cache.close();
    store.close();
  }
}

let answered = false;
scope.onmessage = (event) => {
  // One request per worker.
  if (answered) return;
  answered = true;
  const request = event.data;
  if (request.kind === 'status') scope.postMessage({ kind: 'status', result: convertStatusRecords(request.records, request.documentIds) });
  else void search(request).catch(() => scope.postMessage({ kind: 'error', message: SEARCH_UNREADABLE }));
};
scope.postMessage({ kind: 'ready' });
