// The in-memory backend: used where no browser database exists and to exercise failure states.
// Operations run one at a time; every write of a failed operation is undone, so an operation is
// all or nothing as in the browser database. Records are cloned on the way in and out.

import { aiGroupKey } from './ai-receipt';
import type { DocumentStore } from './document-store';
import { isNativeEncoding } from './payload-encoding';
import { asStorageError, storageFailure } from './storage-error';
import { storeOverBackend } from './store-operations';
import type { AIApplicationRecord, CheckpointRecord, OutboxEntry, UpdateRecord } from './store-records';
import type { StoreBackend, StoreTransaction } from './store-transaction';

const WRITES_REFUSED = '内存存储拒绝写入（注入故障）';
const OPERATION_FAILED = '内存存储操作失败';

interface MemoryData {
  deletions: Set<string>;
  /** Per document, ascending by sequence. */
  updates: Map<string, UpdateRecord[]>;
  checkpoints: Map<string, CheckpointRecord>;
  watermarks: Map<string, number>;
  outbox: Map<string, OutboxEntry>;
  aiApplications: Map<string, AIApplicationRecord>;
  aiGroups: Map<string, string>;
}

class MemoryTransaction implements StoreTransaction {
  /** Restores what each write changed, run last to first when the operation fails. */
  readonly undo: Array<() => void> = [];

  constructor(private readonly data: MemoryData) {}

  private set<K, V>(map: Map<K, V>, key: K, value: V): void {
    const had = map.has(key);
    const old = map.get(key);
    this.undo.push(() => (had ? map.set(key, old as V) : map.delete(key)));
    map.set(key, value);
  }

  private remove<K, V>(map: Map<K, V>, key: K): void {
    if (!map.has(key)) return;
    const old = map.get(key) as V;
    this.undo.push(() => map.set(key, old));
    map.delete(key);
  }

  private log(documentId: string): readonly UpdateRecord[] {
    return this.data.updates.get(documentId) ?? [];
  }

  async isDeleted(documentId: string): Promise<boolean> {
    return this.data.deletions.has(documentId);
  }

  async markDeleted(documentId: string): Promise<void> {
    const { deletions } = this.data;
    if (deletions.has(documentId)) return;
    deletions.add(documentId);
    this.undo.push(() => deletions.delete(documentId));
  }

  async unmarkDeleted(documentId: string): Promise<void> {
    const { deletions } = this.data;
    if (!deletions.delete(documentId)) return;
    this.undo.push(() => deletions.add(documentId));
  }

  async deletedIds(): Promise<string[]> {
    return [...this.data.deletions];
  }

  async storedDocumentIds(): Promise<string[]> {
    return [...this.data.updates.keys(), ...this.data.checkpoints.keys()];
  }

  async largestSequence(documentId: string): Promise<number> {
    return this.log(documentId).at(-1)?.sequence ?? 0;
  }

  async hasNativeUpdate(documentId: string): Promise<boolean> {
    const log = this.log(documentId);
    for (let i = log.length - 1; i >= 0; i--) if (isNativeEncoding(log[i]!.encoding)) return true;
    return false;
  }

  async getUpdate(documentId: string, sequence: number): Promise<UpdateRecord | undefined> {
    const found = this.log(documentId).find((record) => record.sequence === sequence);
    return found && structuredClone(found);
  }

  async putUpdate(record: UpdateRecord): Promise<void> {
    const { updates } = this.data;
    let log = updates.get(record.documentId);
    if (!log) {
      log = [];
      this.set(updates, record.documentId, log);
    }
    const stored = structuredClone(record);
    const list = log;
    const index = list.findIndex((existing) => existing.sequence >= record.sequence);
    if (index >= 0 && list[index]!.sequence === record.sequence) {
      const old = list[index]!;
      list[index] = stored;
      this.undo.push(() => (list[index] = old));
    } else {
      const at = index >= 0 ? index : list.length;
      list.splice(at, 0, stored);
      this.undo.push(() => list.splice(at, 1));
    }
  }

  async updatesAfter(documentId: string, sequence: number): Promise<UpdateRecord[]> {
    return this.log(documentId)
      .filter((record) => record.sequence > sequence)
      .map((record) => structuredClone(record));
  }

  async getCheckpoint(documentId: string): Promise<CheckpointRecord | undefined> {
    const found = this.data.checkpoints.get(documentId);
    return found && structuredClone(found);
  }

  async checkpointSequence(documentId: string): Promise<number | undefined> {
    return this.data.checkpoints.get(documentId)?.upToSequence;
  }

  async putCheckpoint(checkpoint: CheckpointRecord): Promise<void> {
    this.set(this.data.checkpoints, checkpoint.documentId, structuredClone(checkpoint));
  }

  async getDurable(documentId: string): Promise<number | null> {
    return this.data.watermarks.get(documentId) ?? null;
  }

  async putDurable(documentId: string, durable: number): Promise<void> {
    this.set(this.data.watermarks, documentId, durable);
  }

  async getOutbox(batchId: string): Promise<OutboxEntry | undefined> {
    const found = this.data.outbox.get(batchId);
    return found && structuredClone(found);
  }

  async putOutbox(entry: OutboxEntry): Promise<void> {
    this.set(this.data.outbox, entry.batchId, structuredClone(entry));
  }

  async deleteOutbox(batchId: string): Promise<void> {
    this.remove(this.data.outbox, batchId);
  }

  async outboxOf(documentId: string): Promise<OutboxEntry[]> {
    return [...this.data.outbox.values()].filter((entry) => entry.documentId === documentId).map((entry) => structuredClone(entry));
  }

  async getAIApplication(id: string): Promise<AIApplicationRecord | undefined> {
    const found = this.data.aiApplications.get(id);
    return found && structuredClone(found);
  }

  async putAIApplication(application: AIApplicationRecord): Promise<void> {
    this.set(this.data.aiApplications, application.receipt.id, structuredClone(application));
  }

  async aiApplicationsOf(documentId: string): Promise<AIApplicationRecord[]> {
    return [...this.data.aiApplications.values()]
      .filter((application) => application.receipt.targetDocumentId === documentId)
      .map((application) => structuredClone(application));
  }

  async getAIGroup(key: string): Promise<string | undefined> {
    return this.data.aiGroups.get(key);
  }

  async putAIGroup(key: string, applicationId: string): Promise<void> {
    this.set(this.data.aiGroups, key, applicationId);
  }

  async purgeDocument(documentId: string): Promise<void> {
    const { data } = this;
    this.remove(data.updates, documentId);
    this.remove(data.checkpoints, documentId);
    this.remove(data.watermarks, documentId);
    for (const entry of [...data.outbox.values()]) if (entry.documentId === documentId) this.remove(data.outbox, entry.batchId);
    for (const application of [...data.aiApplications.values()]) {
      const { receipt } = application;
      if (receipt.targetDocumentId !== documentId) continue;
      for (const groupId of receipt.groupIds) this.remove(data.aiGroups, aiGroupKey(receipt, groupId));
      this.remove(data.aiApplications, receipt.id);
    }
  }
}

/** The in-memory store, with a switch that makes every write fail. */
export interface MemoryDocumentStore extends DocumentStore {
  /** While on, every write fails as a storage write failure (a test aid for failure states). */
  refuseWrites(refuse: boolean): void;
}

/** A new, empty in-memory store. */
export function createMemoryDocumentStore(options: { refuseWrites?: boolean } = {}): MemoryDocumentStore {
  const data: MemoryData = {
    deletions: new Set(),
    updates: new Map(),
    checkpoints: new Map(),
    watermarks: new Map(),
    outbox: new Map(),
    aiApplications: new Map(),
    aiGroups: new Map(),
  };
  let refusing = options.refuseWrites ?? false;
  let queue: Promise<unknown> = Promise.resolve();
  const backend: StoreBackend = {
    run(mode, _scope, body) {
      const next = queue.then(async () => {
        if (mode === 'readwrite' && refusing) throw storageFailure(WRITES_REFUSED);
        const tx = new MemoryTransaction(data);
        try {
          return await body(tx);
        } catch (error) {
          for (let i = tx.undo.length - 1; i >= 0; i--) tx.undo[i]!();
          throw asStorageError(error, OPERATION_FAILED);
        }
      });
      queue = next.catch(() => undefined);
      return next;
    },
    close() {},
  };
  return Object.assign(storeOverBackend(backend), {
    refuseWrites(refuse: boolean) {
      refusing = refuse;
    },
  });
}
