// Reading a document's persisted CRDT state as one consistent whole (for backups and for checking
// a save): from the remembered committed state when it is the stored one, else by loading while
// no other write lands, as marked by an unchanged `localCommitted` around the load.

import type { Document } from '../model/index';
import { NoderaError, cloneJson } from '../model/index';
import type { Lineage } from './kernel-types';
import type { RepositoryContext } from './repository-context';
import { loadStoredDocument } from './store/index';

const ATTEMPTS = 8;
const KEEPS_CHANGING = '本机文档持续变化，请在写入完成后重试';

/** Where the persisted state stands: the local sequence it includes and the batches still queued. */
export interface PersistedMark {
  outboxIds: string[];
  localCommitted: number;
}

/** A document's persisted CRDT state. */
export interface PersistedLoroState {
  document: Document;
  snapshot: Uint8Array;
  versionVector: Uint8Array;
  pendingUpdates: Uint8Array[];
  lineage: Lineage;
  allowLegacyRebase: boolean;
  mark: PersistedMark;
}

async function outboxIds(context: RepositoryContext, documentId: string): Promise<string[]> {
  return (await context.store.listOutbox(documentId)).map((entry) => entry.batchId);
}

/** The document's persisted state, or null when there is none or it is deleted. */
export async function exportLoroState(context: RepositoryContext, documentId: string): Promise<PersistedLoroState | null> {
  const { store, catalog } = context;
  if (catalog.isDeleted(documentId)) return null;
  let before = (await store.getWatermarks(documentId)).localCommitted;
  const cached = context.projections.get(documentId);
  const committed = cached?.committed;
  if (cached?.snapshot && committed && !committed.legacy && committed.sequence === before) {
    return {
      document: cloneJson(cached.document) as Document,
      snapshot: cached.snapshot.slice(),
      versionVector: committed.versionVector.slice(),
      pendingUpdates: cached.pendingUpdates.map((blob) => blob.slice()),
      lineage: { ...committed.lineage },
      allowLegacyRebase: committed.allowLegacyRebase,
      mark: { outboxIds: await outboxIds(context, documentId), localCommitted: before },
    };
  }
  for (let attempt = 1; attempt <= ATTEMPTS; attempt++) {
    const loaded = await loadStoredDocument(store, documentId);
    if (!loaded) return null;
    try {
      const ids = await outboxIds(context, documentId);
      const after = (await store.getWatermarks(documentId)).localCommitted;
      if (after === before) {
        const { kernel } = loaded;
        return {
          document: kernel.toPortable(),
          snapshot: kernel.exportSnapshot(),
          versionVector: kernel.exportVersionVector(),
          pendingUpdates: kernel.exportPendingUpdates(),
          lineage: kernel.getLineage(),
          allowLegacyRebase: loaded.allowLegacyRebase,
          mark: { outboxIds: ids, localCommitted: after },
        };
      }
      before = after;
    } finally {
      loaded.kernel.dispose();
    }
  }
  throw new NoderaError('VERSION_CONFLICT', KEEPS_CHANGING);
}
