// Picks the document store's backend.

import type { DocumentStore } from './document-store';
import { createIndexedDBDocumentStore } from './indexeddb-backend';
import { createMemoryDocumentStore } from './memory-backend';

/** Which backend to use: the browser database, memory, the browser database when one exists, or a ready store. */
export type DocumentStoreBackend = 'indexeddb' | 'memory' | 'auto' | DocumentStore;

/** Options of `createDocumentStore`. */
export interface DocumentStoreOptions {
  backend: DocumentStoreBackend;
  /** For background readers of the browser database: never create or upgrade it, refuse every write. */
  readOnly?: boolean;
  /** The browser database's name; "nodera-documents" by default. */
  databaseName?: string;
}

/** The document store on the chosen backend. */
export function createDocumentStore(options: DocumentStoreOptions): DocumentStore {
  const { backend } = options;
  if (typeof backend !== 'string') return backend;
  const hasDatabase = typeof (globalThis as { indexedDB?: IDBFactory }).indexedDB !== 'undefined';
  if (backend === 'indexeddb' || (backend === 'auto' && hasDatabase)) return createIndexedDBDocumentStore({ readOnly: options.readOnly ?? false, databaseName: options.databaseName });
  return createMemoryDocumentStore();
}
