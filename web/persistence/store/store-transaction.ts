// What a backend offers the store's rules: record access inside one transaction. The rules are
// written once over this interface; a backend only stores, finds and removes records.

import type { AIApplicationRecord, CheckpointRecord, OutboxEntry, UpdateRecord } from './store-records';

/** The stores of the document database. */
export type StoreName = 'deletions' | 'updates' | 'checkpoints' | 'watermarks' | 'outbox' | 'aiApplications' | 'aiApplicationGroups';

/** Record access within one transaction; a failure of the body undoes every write of it. */
export interface StoreTransaction {
  isDeleted(documentId: string): Promise<boolean>;
  markDeleted(documentId: string): Promise<void>;
  unmarkDeleted(documentId: string): Promise<void>;
  /** Every tombstoned document id. */
  deletedIds(): Promise<string[]>;
  /** Ids that have updates or a checkpoint, in any order, possibly repeated. */
  storedDocumentIds(): Promise<string[]>;
  /** The largest stored sequence of the document, 0 when none. */
  largestSequence(documentId: string): Promise<number>;
  /** Whether some update has a native encoding, walking from the newest only as far as needed. */
  hasNativeUpdate(documentId: string): Promise<boolean>;
  getUpdate(documentId: string, sequence: number): Promise<UpdateRecord | undefined>;
  putUpdate(record: UpdateRecord): Promise<void>;
  updatesAfter(documentId: string, sequence: number): Promise<UpdateRecord[]>;
  getCheckpoint(documentId: string): Promise<CheckpointRecord | undefined>;
  /** The stored checkpoint's `upToSequence` (undefined when there is none), read without its snapshot where the backend can. */
  checkpointSequence(documentId: string): Promise<number | undefined>;
  putCheckpoint(checkpoint: CheckpointRecord): Promise<void>;
  getDurable(documentId: string): Promise<number | null>;
  putDurable(documentId: string, durable: number): Promise<void>;
  getOutbox(batchId: string): Promise<OutboxEntry | undefined>;
  putOutbox(entry: OutboxEntry): Promise<void>;
  deleteOutbox(batchId: string): Promise<void>;
  outboxOf(documentId: string): Promise<OutboxEntry[]>;
  getAIApplication(id: string): Promise<AIApplicationRecord | undefined>;
  putAIApplication(application: AIApplicationRecord): Promise<void>;
  aiApplicationsOf(documentId: string): Promise<AIApplicationRecord[]>;
  /** The application id stored under a group key. */
  getAIGroup(key: string): Promise<string | undefined>;
  putAIGroup(key: string, applicationId: string): Promise<void>;
  /** Removes the document's updates, outbox entries, checkpoint, watermark and AI adoptions. */
  purgeDocument(documentId: string): Promise<void>;
}

/** A backend: runs a body as one transaction over the named stores. */
export interface StoreBackend {
  run<T>(mode: 'readonly' | 'readwrite', scope: readonly StoreName[], body: (tx: StoreTransaction) => Promise<T>): Promise<T>;
  close(): void;
}
