// Searching every requested document of the store in order. Documents go in rounds: the store tells
// their tombstones and versions in one read before they are matched and again after, so that a
// document deleted meanwhile contributes nothing. Each is matched from the title cache while its
// version holds, else its outline is read from the stored state (a few documents ahead of the one
// being matched) and released after matching; one that fails to load is listed as unreadable and
// the search goes on. The hit, text and unreadable budgets bound the answer, applied in document
// order exactly as if each document were searched alone. Runs in the search worker.

import type { DocumentState, DocumentStore } from '../persistence/index';
import { loadDocumentOutline, loadLoro, readAhead } from '../persistence/index';
import { cutText } from './cut-text';
import type { DocumentSearchResult, SearchHit } from './search-document';
import { HITS_PER_DOCUMENT, normaliseSearchQuery, searchDocument } from './search-document';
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

/** Documents whose states are read together, before and after they are matched. */
const DOCUMENTS_PER_ROUND = 100;
/** Documents whose stored records are read ahead of the one being matched. */
const READ_AHEAD = 8;

/** One document's turn in a round: matched (with hits up to the per-document limit), deleted beforehand, or unreadable. */
type Outcome = { kind: 'matched'; found: DocumentSearchResult } | { kind: 'deleted' } | { kind: 'unreadable' };

const NOTHING_FOUND: DocumentSearchResult = { hits: [], truncated: false };

/** The stored document's outline; throws when nothing is stored or it cannot be loaded. */
async function loadSearchable(store: DocumentStore, documentId: string): Promise<SearchableDocument> {
  await loadLoro();
  const outline = await loadDocumentOutline(store, documentId);
  if (!outline) throw new Error('empty');
  return outline;
}

/**
 * Matches one document at `version`: from the cache while it holds that version (a cached text
 * without the query needs no outline at all), else from `loading`, whose outline is then cached.
 */
async function matchDocument(
  documentId: string,
  version: number,
  query: string,
  cache: TitleCache | undefined,
  loading: () => Promise<SearchableDocument>,
): Promise<DocumentSearchResult> {
  const text = cache?.text(documentId, version);
  if (text !== undefined) {
    if (!text.toLocaleLowerCase().includes(normaliseSearchQuery(query))) return NOTHING_FOUND;
    const outline = await cache!.outline(documentId, version);
    if (outline) return searchDocument(outline, query, HITS_PER_DOCUMENT);
  }
  const document = await loading();
  cache?.put(documentId, version, document);
  return searchDocument(document, query, HITS_PER_DOCUMENT);
}

/** The documents' states, or undefined when they cannot be read (each then counts as unreadable). */
async function statesOf(store: DocumentStore, documentIds: readonly string[]): Promise<Map<string, DocumentState> | undefined> {
  try {
    return await store.readDocumentStates(documentIds);
  } catch {
    return undefined;
  }
}

/**
 * Matches the round's documents in order, until their hits could fill what the budget has left
 * (a document deleted afterwards may give its share back: the next round goes on from there).
 * Stored records are read a few documents ahead; each is matched and released in turn.
 */
async function matchRound(
  store: DocumentStore,
  round: readonly string[],
  states: Map<string, DocumentState> | undefined,
  query: string,
  budget: number,
  cache: TitleCache | undefined,
): Promise<Outcome[]> {
  const outcomes: Outcome[] = [];
  const live = (index: number) => {
    const state = states?.get(round[index]!);
    return state && !state.deleted ? state : undefined;
  };
  const reads = readAhead(round.length, READ_AHEAD, (index) => {
    const state = live(index);
    if (!state || cache?.text(round[index]!, state.localCommitted) !== undefined) return undefined;
    return loadSearchable(store, round[index]!);
  });
  let speculative = 0;
  for (let index = 0; index < round.length && speculative < budget; index += 1) {
    const documentId = round[index]!;
    const state = live(index);
    if (!states) outcomes.push({ kind: 'unreadable' });
    else if (!state) {
      // A document deleted here leaves nothing derived from it behind.
      cache?.forget(documentId);
      outcomes.push({ kind: 'deleted' });
    } else {
      const reading = reads(index);
      try {
        const found = await matchDocument(documentId, state.localCommitted, query, cache, () => reading ?? loadSearchable(store, documentId));
        outcomes.push({ kind: 'matched', found });
        speculative += found.hits.length;
      } catch {
        outcomes.push({ kind: 'unreadable' });
      }
    }
  }
  await cache?.flush();
  return outcomes;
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
  const unreadable = (documentId: string) => {
    if (result.unreadable.length < MAX_UNREADABLE) result.unreadable.push(cutText(documentId, UNREADABLE_ID_LENGTH));
  };
  let next = 0;
  rounds: while (next < documentIds.length) {
    if (hitCount >= MAX_HITS) {
      result.truncated = true;
      break;
    }
    const round = documentIds.slice(next, next + DOCUMENTS_PER_ROUND);
    const before = await statesOf(store, round);
    const outcomes = await matchRound(store, round, before, query, MAX_HITS - hitCount, cache);
    // Asked again after matching: a document deleted meanwhile contributes no hits.
    const after = await statesOf(store, round.slice(0, outcomes.length));
    for (const [index, outcome] of outcomes.entries()) {
      const documentId = round[index]!;
      if (hitCount >= MAX_HITS) {
        result.truncated = true;
        break rounds;
      }
      const deletedAfter = after?.get(documentId)?.deleted === true;
      if (outcome.kind === 'unreadable' ? !deletedAfter : outcome.kind === 'matched' && !after) unreadable(documentId);
      else if (outcome.kind === 'matched' && after?.get(documentId)?.deleted === false) {
        const limit = Math.min(HITS_PER_DOCUMENT, MAX_HITS - hitCount);
        // The document matched with the full per-document limit: cut to what the budget has left.
        const hits = outcome.found.hits.slice(0, limit);
        const cut = outcome.found.truncated || outcome.found.hits.length > limit;
        const cost = textCost(documentId, hits);
        if (textSpent + cost > MAX_RESULT_TEXT) {
          result.truncated = true;
          break rounds;
        }
        if (hits.length > 0) {
          textSpent += cost;
          result.matches.set(documentId, hits);
          hitCount += hits.length;
          if (cut) {
            result.truncated = true;
            result.truncatedDocuments.push(documentId);
          }
        }
      }
      result.completed += 1;
      const now = clock();
      if (now - lastProgress > PROGRESS_INTERVAL_MS) {
        lastProgress = now;
        progress(result.completed, result.total);
      }
    }
    next += outcomes.length;
  }
  return result;
}
