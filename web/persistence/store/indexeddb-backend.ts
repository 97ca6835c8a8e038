// The browser-database backend, the one the desktop program uses. Each store operation is one
// transaction; a document's records are reached through its key range or the `byDocument` index,
// so no operation reads another document's records.

import { aiGroupKey } from './ai-receipt';
import type { DocumentStore } from './document-store';
import { SharedConnection } from './indexeddb-connection';
import { requestResult, walkCursor } from './indexeddb-requests';
import { BY_DOCUMENT, DOCUMENT_DATABASE, DOCUMENT_DATABASE_VERSION, upgradeDocumentDatabase } from './indexeddb-schema';
import { runTransaction } from './indexeddb-transaction';
import { isNativeEncoding } from './payload-encoding';
import { storageFailure } from './storage-error';
import { storeOverBackend } from './store-operations';
import type { AIApplicationRecord, CheckpointRecord, OutboxEntry, UpdateRecord } from './store-records';
import type { StoreBackend, StoreName, StoreTransaction } from './store-transaction';

const KEY_CURSOR_FAILED = 'IDB 键游标失败';
const PRIMARY_KEY_CURSOR_FAILED = 'IDB 主键游标失败';
const SEQUENCE_QUERY_FAILED = 'IDB 序号查询失败';
const STATE_CURSOR_FAILED = 'IDB 状态游标失败';
const UPDATE_CURSOR_FAILED = 'IDB 增量游标失败';
const READ_ONLY_WRITE = '只读数据库不允许写入';

const MESSAGES = {
  missing: '当前环境无 IndexedDB',
  openFailed: '无法打开 IndexedDB',
  blocked: '本地库升级被其他标签页阻止，请关闭旧标签页后重试',
};
const READ_ONLY_OPEN = '只读搜索不会创建或升级本机数据库，请先打开文档库';

/**
 * The record of the `watermarks` store. Besides the cloud's `durable` sequence it mirrors the
 * stored checkpoint's `upToSequence`, so that a checkpoint write compares sequences without
 * reading the previous snapshot back; a record written before the mirror lacks it, and the
 * checkpoint itself is read then.
 */
interface WatermarkRecord {
  documentId: string;
  durable?: number;
  checkpointUpTo?: number;
}

/** Every update key of a document: [id] sorts before [id, n], and [id, n] before [id, []]. */
function documentUpdates(documentId: string): IDBKeyRange {
  return IDBKeyRange.bound([documentId], [documentId, []]);
}

class IndexedDBTransaction implements StoreTransaction {
  constructor(private readonly transaction: IDBTransaction) {}

  private store(name: StoreName): IDBObjectStore {
    return this.transaction.objectStore(name);
  }

  private byDocument(name: StoreName): IDBIndex {
    return this.store(name).index(BY_DOCUMENT);
  }

  async isDeleted(documentId: string): Promise<boolean> {
    return (await requestResult(this.store('deletions').count(documentId))) > 0;
  }

  async markDeleted(documentId: string): Promise<void> {
    await requestResult(this.store('deletions').put({ documentId }));
  }

  async unmarkDeleted(documentId: string): Promise<void> {
    await requestResult(this.store('deletions').delete(documentId));
  }

  async deletedIds(): Promise<string[]> {
    return (await requestResult(this.store('deletions').getAllKeys())) as string[];
  }

  async storedDocumentIds(): Promise<string[]> {
    const ids: string[] = [];
    await walkCursor(this.byDocument('updates').openKeyCursor(null, 'nextunique'), KEY_CURSOR_FAILED, (cursor) => {
      ids.push(cursor.key as string);
      return true;
    });
    const checkpointed = (await requestResult(this.store('checkpoints').getAllKeys())) as string[];
    return [...ids, ...checkpointed];
  }

  async largestSequence(documentId: string): Promise<number> {
    let largest = 0;
    // The index orders a document's entries by primary key, so the last one holds the largest sequence.
    await walkCursor(this.byDocument('updates').openKeyCursor(IDBKeyRange.only(documentId), 'prev'), SEQUENCE_QUERY_FAILED, (cursor) => {
      largest = (cursor.primaryKey as [string, number])[1];
      return false;
    });
    return largest;
  }

  async hasNativeUpdate(documentId: string): Promise<boolean> {
    let native = false;
    await walkCursor(this.byDocument('updates').openCursor(IDBKeyRange.only(documentId), 'prev'), STATE_CURSOR_FAILED, (cursor) => {
      native = isNativeEncoding((cursor.value as UpdateRecord).encoding);
      return !native;
    });
    return native;
  }

  async getUpdate(documentId: string, sequence: number): Promise<UpdateRecord | undefined> {
    return (await requestResult(this.store('updates').get([documentId, sequence]))) as UpdateRecord | undefined;
  }

  async putUpdate(record: UpdateRecord): Promise<void> {
    await requestResult(this.store('updates').put(record));
  }

  async updatesAfter(documentId: string, sequence: number): Promise<UpdateRecord[]> {
    const range = IDBKeyRange.bound([documentId, sequence], [documentId, []], true, false);
    return (await requestResult(this.store('updates').getAll(range), UPDATE_CURSOR_FAILED)) as UpdateRecord[];
  }

  async getCheckpoint(documentId: string): Promise<CheckpointRecord | undefined> {
    return (await requestResult(this.store('checkpoints').get(documentId))) as CheckpointRecord | undefined;
  }

  async checkpointSequence(documentId: string): Promise<number | undefined> {
    const mirrored = (await this.watermark(documentId))?.checkpointUpTo;
    if (typeof mirrored === 'number') return mirrored;
    return (await this.getCheckpoint(documentId))?.upToSequence;
  }

  async putCheckpoint(checkpoint: CheckpointRecord): Promise<void> {
    await requestResult(this.store('checkpoints').put(checkpoint));
    await this.putWatermark(checkpoint.documentId, { checkpointUpTo: checkpoint.upToSequence });
  }

  async getDurable(documentId: string): Promise<number | null> {
    return (await this.watermark(documentId))?.durable ?? null;
  }

  async putDurable(documentId: string, durable: number): Promise<void> {
    await this.putWatermark(documentId, { durable });
  }

  private async watermark(documentId: string): Promise<WatermarkRecord | undefined> {
    return (await requestResult(this.store('watermarks').get(documentId))) as WatermarkRecord | undefined;
  }

  /** Changes fields of the document's watermark record, keeping the others. */
  private async putWatermark(documentId: string, fields: Partial<WatermarkRecord>): Promise<void> {
    const stored = await this.watermark(documentId);
    await requestResult(this.store('watermarks').put({ ...stored, ...fields, documentId }));
  }

  async getOutbox(batchId: string): Promise<OutboxEntry | undefined> {
    return (await requestResult(this.store('outbox').get(batchId))) as OutboxEntry | undefined;
  }

  async putOutbox(entry: OutboxEntry): Promise<void> {
    await requestResult(this.store('outbox').put(entry));
  }

  async deleteOutbox(batchId: string): Promise<void> {
    await requestResult(this.store('outbox').delete(batchId));
  }

  async outboxOf(documentId: string): Promise<OutboxEntry[]> {
    return (await requestResult(this.byDocument('outbox').getAll(documentId))) as OutboxEntry[];
  }

  async getAIApplication(id: string): Promise<AIApplicationRecord | undefined> {
    return (await requestResult(this.store('aiApplications').get(id))) as AIApplicationRecord | undefined;
  }

  async putAIApplication(application: AIApplicationRecord): Promise<void> {
    await requestResult(this.store('aiApplications').put(application));
  }

  async aiApplicationsOf(documentId: string): Promise<AIApplicationRecord[]> {
    return (await requestResult(this.byDocument('aiApplications').getAll(documentId))) as AIApplicationRecord[];
  }

  async getAIGroup(key: string): Promise<string | undefined> {
    const stored = (await requestResult(this.store('aiApplicationGroups').get(key))) as { applicationId: string } | undefined;
    return stored?.applicationId;
  }

  async putAIGroup(key: string, applicationId: string): Promise<void> {
    await requestResult(this.store('aiApplicationGroups').put({ key, applicationId }));
  }

  async purgeDocument(documentId: string): Promise<void> {
    await requestResult(this.store('updates').delete(documentUpdates(documentId)));
    await requestResult(this.store('checkpoints').delete(documentId));
    await requestResult(this.store('watermarks').delete(documentId));
    const outbox = this.store('outbox');
    const batchIds = await requestResult(outbox.index(BY_DOCUMENT).getAllKeys(documentId), PRIMARY_KEY_CURSOR_FAILED);
    for (const batchId of batchIds) await requestResult(outbox.delete(batchId));
    const groups = this.store('aiApplicationGroups');
    const applications = this.store('aiApplications');
    for (const { receipt } of await this.aiApplicationsOf(documentId)) {
      for (const groupId of receipt.groupIds) await requestResult(groups.delete(aiGroupKey(receipt, groupId)));
      await requestResult(applications.delete(receipt.id));
    }
  }
}

/** The browser-database store. A read-only one never creates or upgrades the database and refuses writes. */
export function createIndexedDBDocumentStore(options: { readOnly?: boolean; databaseName?: string } = {}): DocumentStore {
  const readOnly = options.readOnly ?? false;
  const connection = new SharedConnection({
    name: options.databaseName ?? DOCUMENT_DATABASE,
    version: DOCUMENT_DATABASE_VERSION,
    upgrade: upgradeDocumentDatabase,
    ...(readOnly ? { readOnlyRefusal: READ_ONLY_OPEN } : {}),
    messages: MESSAGES,
  });
  const backend: StoreBackend = {
    async run(mode, scope, body) {
      if (mode === 'readwrite' && readOnly) throw storageFailure(READ_ONLY_WRITE);
      const db = await connection.get();
      return runTransaction(db, scope, mode, (transaction) => body(new IndexedDBTransaction(transaction)));
    },
    close: () => connection.close(),
  };
  return storeOverBackend(backend);
}
