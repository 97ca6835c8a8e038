// The rules of an append, shared by plain appends and AI adoptions: tombstones refuse writes, a
// document with CRDT history refuses JSON, the expected sequence catches a lost race, and a record
// with a batch id enters the outbox in the same transaction.

import { NoderaError } from '../../model/index';
import { isNativeEncoding } from './payload-encoding';
import { storageFailure } from './storage-error';
import type { UpdateRecord, UpdateToAppend } from './store-records';
import type { StoreTransaction } from './store-transaction';

const DELETED_HERE = '文档已在本机删除，请先明确重新导入或下载';
const MIGRATED_TO_LORO = '文档已经迁移到 Loro，请升级客户端后再写入。原始数据保持不变。';

/** The message of an append whose expected sequence lost to another window. */
export const APPEND_CONFLICT = '另一窗口已提交，请合并最新 Loro 更新后重试';

/** The refusal of a batch id that is already queued. */
export function batchQueuedFailure(batchId: string): NoderaError {
  return storageFailure(`批次 ${batchId} 已在待发送队列`);
}

/** Fails when the document was deleted on this machine. */
export async function refuseIfDeleted(tx: StoreTransaction, documentId: string): Promise<void> {
  if (await tx.isDeleted(documentId)) throw storageFailure(DELETED_HERE);
}

function copyBytes(bytes: Uint8Array): Uint8Array {
  return bytes.slice();
}

/** The stored form of a record: the given sequence, copies of the byte arrays. */
function storedRecord(record: UpdateToAppend, sequence: number): UpdateRecord {
  const stored: UpdateRecord = {
    documentId: record.documentId,
    sequence,
    bytes: copyBytes(record.bytes),
    batchId: record.batchId ?? null,
    createdAt: record.createdAt,
  };
  if (record.encoding !== undefined) stored.encoding = record.encoding;
  if (record.pendingUpdates !== undefined) stored.pendingUpdates = record.pendingUpdates.map(copyBytes);
  return stored;
}

async function hasNativeHistory(tx: StoreTransaction, documentId: string): Promise<boolean> {
  if (await tx.hasNativeUpdate(documentId)) return true;
  const checkpoint = await tx.getCheckpoint(documentId);
  return isNativeEncoding(checkpoint?.encoding);
}

/**
 * Stores the record at the next sequence after the encoding and expected-sequence checks, and
 * queues it when it has a batch id. The caller has checked the tombstone in the same transaction.
 */
export async function appendChecked(
  tx: StoreTransaction,
  record: UpdateToAppend,
  assetIds: readonly string[],
  expected: { sequence: number | undefined; conflict: string },
): Promise<UpdateRecord> {
  const largest = await tx.largestSequence(record.documentId);
  if (!isNativeEncoding(record.encoding) && (await hasNativeHistory(tx, record.documentId))) {
    throw new NoderaError('FORMAT_VERSION_UNSUPPORTED', MIGRATED_TO_LORO);
  }
  if (expected.sequence !== undefined && expected.sequence !== largest) throw new NoderaError('VERSION_CONFLICT', expected.conflict);
  const stored = storedRecord(record, largest + 1);
  await tx.putUpdate(stored);
  if (stored.batchId !== null) {
    if (await tx.getOutbox(stored.batchId)) throw batchQueuedFailure(stored.batchId);
    await tx.putOutbox({
      batchId: stored.batchId,
      documentId: stored.documentId,
      updateBytes: stored.bytes,
      assetIds: [...assetIds],
      createdAt: stored.createdAt,
      attempts: 0,
    });
  }
  return stored;
}
