// The messages between the library and its search worker, in order: the worker says "ready", the
// caller posts one request, and the worker answers a search with progress messages and then one
// result (or one error), a status request with one status answer.

import type { LibrarySearchResult } from './library-search';
import type { LibraryStatus } from './library-status';

/** A search of the documents `documentIds` of the store `databaseName`. */
export interface SearchRequest {
  kind: 'search';
  databaseName: string;
  query: string;
  documentIds: string[];
  /** The engine compiled by the caller, so that the worker does not compile it again. */
  engine?: WebAssembly.Module;
}

/** A conversion of older status records (storage key → stored text) for `documentIds`. */
export interface StatusRequest {
  kind: 'status';
  records: Map<string, string>;
  documentIds: string[];
}

/** The converted statuses and the new texts of the old records. */
export interface StatusConversion {
  statuses: Map<string, LibraryStatus>;
  replacements: Map<string, string>;
}

/** What the worker posts. */
export type WorkerMessage =
  | { kind: 'ready' }
  | { kind: 'progress'; completed: number; total: number }
  | { kind: 'result'; result: LibrarySearchResult }
  | { kind: 'error'; message: string }
  | { kind: 'status'; result: StatusConversion };

/** The worker's one failure message for a search that could not run at all. */
export const SEARCH_UNREADABLE = '无法读取本机正文；搜索不会创建、迁移或覆盖文档，请先保留数据后重试';
