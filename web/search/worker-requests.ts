// What the search worker does with its one request: a search opens the document store read-only,
// so it never creates, migrates or overwrites a document; a status request converts old records.
// Loaded by the worker after it has said "ready".

import { createDocumentStore, loadLoro, useCompiledLoro } from '../persistence/index';
import { searchLibrary } from './library-search';
import { openTitleCache } from './title-cache';
import { convertStatusRecords } from './library-status';
import type { SearchRequest, StatusRequest, WorkerMessage } from './search-protocol';
import { SEARCH_UNREADABLE } from './search-protocol';

async function search(request: SearchRequest, post: (message: WorkerMessage) => void): Promise<void> {
  if (request.engine) useCompiledLoro(request.engine);
  // The engine loads while the store and cache open; a search answered from the cache never waits for it.
  loadLoro().catch(() => undefined);
  let store;
  try {
    store = createDocumentStore({ backend: 'indexeddb', readOnly: true, databaseName: request.databaseName });
    // Opens the database: a store that cannot be opened fails the search as a whole.
    await store.getWatermarks(request.documentIds[0] ?? '');
  } catch {
    store?.close();
    post({ kind: 'error', message: SEARCH_UNREADABLE });
    return;
  }
  const cache = await openTitleCache();
  try {
    const progress = (completed: number, total: number) => post({ kind: 'progress', completed, total });
    const result = await searchLibrary(store, request.query, request.documentIds, progress, undefined, cache);
    post({ kind: 'result', result });
  } finally {
    cache.close();
    store.close();
  }
}

/** Answers the worker's one request through `post`. */
export function answerRequest(request: SearchRequest | StatusRequest, post: (message: WorkerMessage) => void): void {
  if (request.kind === 'status') post({ kind: 'status', result: convertStatusRecords(request.records, request.documentIds) });
  else void search(request, post).catch(() => post({ kind: 'error', message: SEARCH_UNREADABLE }));
}
