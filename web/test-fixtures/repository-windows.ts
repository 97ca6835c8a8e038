// Several windows of the application over one machine's storage, for the repository's tests: one
// memory store (each window with its own connection object, hence its own repository memory), one
// key-value storage, one channel of write announcements and, unless a window is given its own, one
// set of cross-window locks.

import type { DocumentStore, DocumentUpdates, LoroKernel, MemoryDocumentStore, NamedLocks } from '../persistence/index';
import {
  DocumentRepository,
  PersistenceHealth,
  createInProcessDocumentUpdates,
  createInProcessLocks,
  createMemoryDocumentStore,
  createMemoryKeyValueStorage,
} from '../persistence/index';
import type { KeyValueStorage } from '../persistence/index';

/** The storage that the windows of one machine share. */
export interface Machine {
  store: MemoryDocumentStore;
  storage: KeyValueStorage;
  locks: NamedLocks;
  health: PersistenceHealth;
  /** Announcements of committed writes, heard by every window (the announcing one too). */
  updates: DocumentUpdates;
}

/** A machine with empty storage. */
export function newMachine(): Machine {
  return {
    store: createMemoryDocumentStore(),
    storage: createMemoryKeyValueStorage(),
    locks: createInProcessLocks(),
    health: new PersistenceHealth(),
    updates: createInProcessDocumentUpdates(),
  };
}

/** Another connection to the same records, as a second window opens the same database. */
export function connectionTo(store: DocumentStore, changes: Partial<DocumentStore> = {}): DocumentStore {
  return { ...store, ...changes };
}

/** A window's repository; `store` replaces its connection, `locks` its lock manager. */
export function openWindow(machine: Machine, options: { store?: DocumentStore; locks?: NamedLocks } = {}): DocumentRepository {
  return new DocumentRepository({
    store: options.store ?? connectionTo(machine.store),
    storage: machine.storage,
    locks: options.locks ?? machine.locks,
    health: machine.health,
    updates: machine.updates,
  });
}

/** Retitles a topic of the first sheet of a `documentWithTopics` document, failing loudly. */
export function retitle(kernel: LoroKernel, nodeId: string, title: string): void {
  const outcome = kernel.apply({ type: 'node.setTitle', sheetId: 'sheet-1', nodeId, title });
  if (!outcome.ok) throw new Error(`retitling ${nodeId} failed: ${outcome.message}`);
}

/** The titles of the first three topics of a `documentWithTopics` document. */
export function titlesOf(kernel: LoroKernel): Array<string | undefined> {
  return ['n0', 'n1', 'n2'].map((id) => kernel.getNode('sheet-1', id)?.title);
}
