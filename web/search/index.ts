// Public surface of the library search: matching a document's topic titles by substring, the
// background worker that searches every stored document read-only, the caller that runs it with a
// time-out and abort, and the library's per-document status records. It may import the model and
// persistence; never the app, the canvas, editing or any DOM view.

export { searchDocument } from './search-document';
/** A topic found, and one document's hits. */
export type { DocumentSearchResult, SearchHit } from './search-document';
/** What a library search answers. */
export type { LibrarySearchResult } from './library-search';
export { MAX_QUERY_LENGTH, searchLibraryText } from './search-library-text';
export { SearchFailure, startSearchWorker } from './worker-exchange';
/** The worker as the caller drives it. */
export type { SearchWorker } from './worker-exchange';
/** The messages of the worker protocol. */
export type { SearchRequest, StatusConversion, StatusRequest, WorkerMessage } from './search-protocol';
export { LIBRARY_STATUS_EVENT, convertStatusRecords, readLibraryStatus, readLibraryStatuses, writeLibraryStatus } from './library-status';
/** A document's sync status, and as the library lists it. */
export type { LibraryStatus, LibraryStatusRow } from './library-status';
export { migrateLibraryStatuses } from './status-migration';
