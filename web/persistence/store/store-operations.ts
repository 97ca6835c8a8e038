// The document store's operations, written once over any backend: each is one transaction over
// the stores it touches, with the tombstone, checkpoint, watermark and outbox rules.

import { APPEND_CONFLICT, appendChecked, batchQueuedFailure, refuseIfDeleted } from './append-update';
import { checkAIApplicationCommit, commitAIApplicationIn } from './commit-ai-application';
import type { DocumentStore } from './document-store';
import { storageFailure } from './storage-error';
import type { OutboxEntry } from './store-records';
import type { StoreBackend, StoreName } from './store-transaction';

const ALL_STORES: readonly StoreName[] = ['deletions', 'updates', 'checkpoints', 'watermarks', 'outbox', 'aiApplications', 'aiApplicationGroups'];
const APPEND_STORES: readonly StoreName[] = ['updates', 'checkpoints', 'outbox', 'deletions'];
const AI_STORES: readonly StoreName[] = [...APPEND_STORES, 'aiApplications', 'aiApplicationGroups'];

function byCreatedThenId<T>(createdAt: (item: T) => string, id: (item: T) => string): (a: T, b: T) => number {
  return (a, b) => {
    const [ca, cb, ia, ib] = [createdAt(a), createdAt(b), id(a), id(b)];
    if (ca !== cb) return ca < cb ? -1 : 1;
    return ia < ib ? -1 : ia > ib ? 1 : 0;
  };
}

const outboxOrder = byCreatedThenId<OutboxEntry>(
  (entry) => entry.createdAt,
  (entry) => entry.batchId,
);

/** The document store over a backend. */
export function storeOverBackend(backend: StoreBackend): DocumentStore {
  return {
    listDocumentIds: () =>
      backend.run('readonly', ['updates', 'checkpoints', 'deletions'], async (tx) => {
        const deleted = new Set(await tx.deletedIds());
        const ids = new Set((await tx.storedDocumentIds()).filter((id) => !deleted.has(id)));
        return [...ids].sort();
      }),

    appendUpdate: (record, assetIds = [], expectedSequence) =>
      backend.run('readwrite', APPEND_STORES, async (tx) => {
        await refuseIfDeleted(tx, record.documentId);
        return appendChecked(tx, record, assetIds, { sequence: expectedSequence, conflict: APPEND_CONFLICT });
      }),

    commitAIApplication: async (commit) => {
      checkAIApplicationCommit(commit);
      return backend.run('readwrite', AI_STORES, (tx) => commitAIApplicationIn(tx, commit));
    },

    getAIApplication: (id) => backend.run('readonly', ['aiApplications'], async (tx) => (await tx.getAIApplication(id)) ?? null),

    listAIApplications: (documentId) =>
      backend.run('readonly', ['aiApplications'], async (tx) => {
        const receipts = (await tx.aiApplicationsOf(documentId)).map((application) => application.receipt);
        return receipts.sort(
          byCreatedThenId(
            (receipt) => receipt.createdAt,
            (receipt) => receipt.id,
          ),
        );
      }),

    listUpdatesAfter: (documentId, sequence) => backend.run('readonly', ['updates'], (tx) => tx.updatesAfter(documentId, sequence)),

    writeCheckpoint: (checkpoint) =>
      backend.run('readwrite', ['checkpoints', 'watermarks', 'deletions'], async (tx) => {
        await refuseIfDeleted(tx, checkpoint.documentId);
        const stored = await tx.checkpointSequence(checkpoint.documentId);
        if (stored !== undefined && stored > checkpoint.upToSequence) return;
        await tx.putCheckpoint(checkpoint);
      }),

    loadLatestCheckpoint: (documentId) => backend.run('readonly', ['checkpoints'], async (tx) => (await tx.getCheckpoint(documentId)) ?? null),

    getWatermarks: (documentId) =>
      backend.run('readonly', ['updates', 'watermarks'], async (tx) => ({
        localCommitted: await tx.largestSequence(documentId),
        durable: await tx.getDurable(documentId),
      })),

    advanceDurableWatermark: (documentId, sequence) =>
      backend.run('readwrite', ['watermarks', 'deletions'], async (tx) => {
        if (!Number.isSafeInteger(sequence)) throw storageFailure('云端确认序号无效');
        await refuseIfDeleted(tx, documentId);
        const stored = await tx.getDurable(documentId);
        await tx.putDurable(documentId, Math.max(sequence, stored ?? 0, 0));
      }),

    listOutbox: (documentId) => backend.run('readonly', ['outbox'], async (tx) => (await tx.outboxOf(documentId)).sort(outboxOrder)),

    acknowledgeOutbox: (batchIds) =>
      backend.run('readwrite', ['outbox'], async (tx) => {
        for (const batchId of batchIds) await tx.deleteOutbox(batchId);
      }),

    markOutboxAttempt: (batchId) =>
      backend.run('readwrite', ['outbox'], async (tx) => {
        const entry = await tx.getOutbox(batchId);
        if (entry) await tx.putOutbox({ ...entry, attempts: entry.attempts + 1 });
      }),

    promoteUpdateToOutbox: ({ documentId, sequence, batchId, assetIds = [] }) =>
      backend.run('readwrite', ['updates', 'outbox', 'deletions'], async (tx) => {
        await refuseIfDeleted(tx, documentId);
        const update = await tx.getUpdate(documentId, sequence);
        if (!update) throw storageFailure(`找不到序号 ${sequence} 的本地增量，无法纳入云队列`);
        if (update.batchId !== null) throw storageFailure(`序号 ${sequence} 已有批次 ${update.batchId}，拒绝重复 promote`);
        if (await tx.getOutbox(batchId)) throw batchQueuedFailure(batchId);
        await tx.putUpdate({ ...update, batchId });
        await tx.putOutbox({ batchId, documentId, updateBytes: update.bytes, assetIds: [...assetIds], createdAt: update.createdAt, attempts: 0 });
      }),

    deleteDocument: (documentId) =>
      backend.run('readwrite', ALL_STORES, async (tx) => {
        await tx.markDeleted(documentId);
        await tx.purgeDocument(documentId);
      }),

    isDocumentDeleted: (documentId) => backend.run('readonly', ['deletions'], (tx) => tx.isDeleted(documentId)),

    readDocumentStates: (documentIds) =>
      backend.run('readonly', ['deletions', 'updates'], async (tx) => {
        // Every request is issued at once: one transaction answers them without a round trip each.
        const [deleted, sequences] = await Promise.all([tx.deletedIds(), Promise.all(documentIds.map((documentId) => tx.largestSequence(documentId)))]);
        const tombstones = new Set(deleted);
        return new Map(documentIds.map((documentId, index) => [documentId, { deleted: tombstones.has(documentId), localCommitted: sequences[index]! }]));
      }),

    restoreDocument: (documentId) => backend.run('readwrite', ['deletions'], (tx) => tx.unmarkDeleted(documentId)),

    close: () => backend.close(),
  };
}
