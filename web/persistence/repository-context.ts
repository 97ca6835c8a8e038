// What the parts of the document repository share: the store and its companions, the library
// catalog of the window, and the memory kept per store (the writes in flight and the projections
// of recently written documents), which every repository over the same store object shares.

import type { DocumentUpdates } from './document-updates';
import type { KeyValueStorage } from './key-value-storage';
import type { LibraryCatalog } from './library-catalog';
import type { NamedLocks } from './named-locks';
import { CheckpointCadence } from './checkpoint-cadence';
import type { PersistenceHealth } from './persistence-health';
import { ProjectionCache } from './projection-cache';
import { SerialChains } from './serial-chains';
import type { DocumentStore } from './store/index';

const DOCUMENT_LOCK_PREFIX = 'nodera.document.';

/** The memory kept per store object. */
interface StoreMemory {
  /** One chain of writes per document. */
  writes: SerialChains;
  projections: ProjectionCache;
  /** When the editing saves of each document write their next checkpoint. */
  cadence: CheckpointCadence;
}

const memories = new WeakMap<DocumentStore, StoreMemory>();

/** The memory of this store object, made on first use. */
export function memoryOf(store: DocumentStore): StoreMemory {
  let memory = memories.get(store);
  if (!memory) {
    memory = { writes: new SerialChains(), projections: new ProjectionCache(), cadence: new CheckpointCadence() };
    memories.set(store, memory);
  }
  return memory;
}

/** Everything a repository operation works with. */
export interface RepositoryContext extends StoreMemory {
  readonly store: DocumentStore;
  /** The web view's key-value storage, shared by its windows. */
  readonly storage: KeyValueStorage;
  readonly locks: NamedLocks;
  readonly health: PersistenceHealth;
  readonly catalog: LibraryCatalog;
  /** Where committed writes are announced to the other windows. */
  readonly updates: DocumentUpdates;
}

/**
 * Runs `task` after the document's earlier writes in this window, holding the cross-window lock of
 * the document, so that one document is written by one task at a time.
 */
export function withDocumentWrite<T>(context: RepositoryContext, documentId: string, task: () => Promise<T>): Promise<T> {
  return context.writes.run(documentId, () => context.locks.request(DOCUMENT_LOCK_PREFIX + documentId, task));
}
