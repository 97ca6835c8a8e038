// The layout of the document database: its name, version, stores, keys and indexes, and the
// upgrade that adds whatever an older database lacks.

import type { StoreName } from './store-transaction';

/** The database that holds every local document. */
export const DOCUMENT_DATABASE = 'nodera-documents';
/** The schema version of the document database. */
export const DOCUMENT_DATABASE_VERSION = 4;
/** The index over a store's document id. */
export const BY_DOCUMENT = 'byDocument';

interface StoreLayout {
  keyPath: string | string[];
  /** Key path of the (non-unique) `byDocument` index, when the store has one. */
  byDocument?: string;
}

const LAYOUT: Readonly<Record<StoreName, StoreLayout>> = {
  deletions: { keyPath: 'documentId' },
  updates: { keyPath: ['documentId', 'sequence'], byDocument: 'documentId' },
  checkpoints: { keyPath: 'documentId' },
  watermarks: { keyPath: 'documentId' },
  outbox: { keyPath: 'batchId', byDocument: 'documentId' },
  aiApplications: { keyPath: 'receipt.id', byDocument: 'receipt.targetDocumentId' },
  aiApplicationGroups: { keyPath: 'key' },
};

/** Adds every store and index the database lacks; existing records stay as they are. */
export function upgradeDocumentDatabase(db: IDBDatabase, transaction: IDBTransaction): void {
  for (const [name, layout] of Object.entries(LAYOUT) as Array<[StoreName, StoreLayout]>) {
    const store = db.objectStoreNames.contains(name) ? transaction.objectStore(name) : db.createObjectStore(name, { keyPath: layout.keyPath });
    if (layout.byDocument !== undefined && !store.indexNames.contains(BY_DOCUMENT)) {
      store.createIndex(BY_DOCUMENT, layout.byDocument, { unique: false });
    }
  }
}
