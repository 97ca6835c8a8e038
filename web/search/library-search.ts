// Searching every requested document of the store, one at a time: each is loaded the way the store
// loads it, copied to its portable form, released, and matched. A document deleted meanwhile
// contributes nothing; one that fails to load is listed as unreadable and the search goes on. The
// hit, text and unreadable budgets bound the answer. Runs in the search worker.

import type { DocumentStore } from '../persistence/index';
import { loadStoredDocument } from '../persistence/index';
import { cutText } from './cut-text';
import type { SearchHit } from './search-document';
import { HITS_PER_DOCUMENT, searchDocument } from './search-document';
import type { SearchableDocument, TitleCache } from './title-cache';

/** What a library search answers. */
export interface LibrarySearchResult {
  /** Document id → its hits; only documents with hits appear. */
  matches: Map<string, SearchHit[]>;
  truncatedDocuments: string[];
  truncated: boolean;
  unreadable: string[];
  completed: number;
  total: number;
}

/** Hits in one search. */
export const MAX_HITS = 200;
/** Characters of result text in one search. */
export const MAX_RESULT_TEXT = 1_000_000;
/** Unreadable ids kept, and their longest length. */
export const MAX_UNREADABLE = 50;
const UNREADABLE_ID_LENGTH = 200;
/** Progress is reported at most this often. */
export const PROGRESS_INTERVAL_MS = 100;

function textCost(documentId: string, hits: readonly SearchHit[]): number {
  if (hits.length === 0) return 0;
  let cost = documentId.length;
  for (const hit of hits) {
    cost += hit.sheetId.length + hit.nodeId.length + hit.title.length;
    for (const entry of hit.path) cost += entry.length;
  }
  return cost;
}

/** The document's titles: from the cache when it holds the stored version, else loaded (and cached). */
async function searchable(store: DocumentStore, documentId: string, cache: TitleCache | undefined): Promise<SearchableDocument> {
  const version = cache ? (await store.getWatermarks(documentId)).localCommitted : 0;
  const cached = await cache?.get(documentId, version);
  if (cached) return cached;
  const loaded = await loadStoredDocument(store, documentId);
  if (!loaded) throw new Error('empty');
  let document;
  try {
    document = loaded.kernel.toPortable();
  } finally {
    loaded.kernel.dispose();
  }
  if (document.documentId !== documentId) throw new Error('identity');
  await cache?.put(documentId, version, document);
  return document;
}

/** Searches the store's documents `documentIds` in order for `query`; `progress` hears of the count done at most every 100 ms. */
export async function searchLibrary(
  store: DocumentStore,
  query: string,
  documentIds: readonly string[],
  progress: (completed: number, total: number) => void = () => undefined,
  clock: () => number = () => performance.now(),
  cache?: TitleCache,
): Promise<LibrarySearchResult> {
  const result: LibrarySearchResult = { matches: new Map(), truncatedDocuments: [], truncated: false, unreadable: [], completed: 0, total: documentIds.length };
  let hitCount = 0;
  let textSpent = 0;
  let lastProgress = 0;
  for (const documentId of documentIds) {
    if (hitCount >= MAX_HITS) {
      result.truncated = true;
      break;
    }
    let stop = false;
    try {
      if (!(await store.isDocumentDeleted(documentId))) {
        const document = await searchable(store, documentId, cache);
        const found = searchDocument(document, query, Math.min(HITS_PER_DOCUMENT, MAX_HITS - hitCount));
        if (!(await store.isDocumentDeleted(documentId))) {
          const cost = textCost(documentId, found.hits);
          if (textSpent + cost > MAX_RESULT_TEXT) {
            result.truncated = true;
            stop = true;
          } else if (found.hits.length > 0) {
            textSpent += cost;
            result.matches.set(documentId, found.hits);
            hitCount += found.hits.length;
            if (found.truncated) {
              result.truncated = true;
              result.truncatedDocuments.push(documentId);
            }
          }
        }
      }
    } catch {
      if (result.unreadable.length < MAX_UNREADABLE) result.unreadable.push(cutText(documentId, UNREADABLE_ID_LENGTH));
    }
    if (stop) break;
    result.completed += 1;
    const now = clock();
    if (now - lastProgress > PROGRESS_INTERVAL_MS) {
      lastProgress = now;
      progress(result.completed, result.total);
    }
  }
  return result;
}
