// The library's content search: one background worker per search, refused before it starts for a
// query over 256 characters.

import { compiledLoroModule } from '../persistence/index';
import type { LibrarySearchResult } from './library-search';
import type { SearchRequest } from './search-protocol';
import { CALLER_MESSAGES, SearchFailure, exchangeWithWorker, type SearchWorker } from './worker-exchange';

/** The longest query searched. */
export const MAX_QUERY_LENGTH = 256;

/** Searches the topics of `documentIds` (duplicates dropped) in the store `databaseName` for `query`. */
export async function searchLibraryText(
  databaseName: string,
  query: string,
  documentIds: readonly string[],
  signal?: AbortSignal,
  onProgress?: (completed: number, total: number) => void,
  start?: () => SearchWorker,
): Promise<LibrarySearchResult> {
  if (query.length > MAX_QUERY_LENGTH) throw new SearchFailure(CALLER_MESSAGES.queryTooLong);
  // The page's compiled engine goes with the request; without one the worker compiles its own.
  const engine = await compiledLoroModule().catch(() => undefined);
  const request: SearchRequest = { kind: 'search', databaseName, query, documentIds: [...new Set(documentIds)], ...(engine ? { engine } : {}) };
  const answer = await exchangeWithWorker(request, { signal, onProgress, start });
  if (answer.kind !== 'result') throw new SearchFailure(CALLER_MESSAGES.protocol);
  return answer.result;
}
