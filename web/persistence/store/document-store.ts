// The one interface every backend of the document store implements. Every operation is one
// transaction of the backend; byte arrays are copied on the way in and out.

import type {
  AIApplicationCommit,
  AIApplicationReceipt,
  AIApplicationRecord,
  AIApplicationResult,
  CheckpointRecord,
  OutboxEntry,
  OutboxPromotion,
  UpdateRecord,
  UpdateToAppend,
  Watermarks,
  DocumentState,
} from './store-records';

/** The durable, append-only store of local documents. */
export interface DocumentStore {
  /** Ids that have updates or a checkpoint and no tombstone, sorted ascending. */
  listDocumentIds(): Promise<string[]>;
  /** Appends at the next sequence (and queues it when it carries a batch id); returns the stored record. */
  appendUpdate(record: UpdateToAppend, assetIds?: readonly string[], expectedSequence?: number): Promise<UpdateRecord>;
  /** Appends an AI adoption's update and its receipt together, or returns the earlier identical one. */
  commitAIApplication(commit: AIApplicationCommit): Promise<AIApplicationResult>;
  /** The stored adoption with that receipt id, or null. */
  getAIApplication(id: string): Promise<AIApplicationRecord | null>;
  /** The receipts of a document's adoptions, oldest first. */
  listAIApplications(documentId: string): Promise<AIApplicationReceipt[]>;
  /** The updates after `sequence`, ascending. */
  listUpdatesAfter(documentId: string, sequence: number): Promise<UpdateRecord[]>;
  /** Stores the checkpoint unless the stored one covers more of the log. */
  writeCheckpoint(checkpoint: CheckpointRecord): Promise<void>;
  /** The document's checkpoint, or null. */
  loadLatestCheckpoint(documentId: string): Promise<CheckpointRecord | null>;
  /** The largest local sequence and the cloud-confirmed one. */
  getWatermarks(documentId: string): Promise<Watermarks>;
  /** Raises the cloud-confirmed sequence; it never goes down. */
  advanceDurableWatermark(documentId: string, sequence: number): Promise<void>;
  /** The document's queued batches, oldest first. */
  listOutbox(documentId: string): Promise<OutboxEntry[]>;
  /** Removes sent batches from the queue. */
  acknowledgeOutbox(batchIds: readonly string[]): Promise<void>;
  /** Counts one more send attempt of a queued batch. */
  markOutboxAttempt(batchId: string): Promise<void>;
  /** Gives a stored local update a batch id and queues it. */
  promoteUpdateToOutbox(promotion: OutboxPromotion): Promise<void>;
  /** Tombstones the document and purges everything stored for it. */
  deleteDocument(documentId: string): Promise<void>;
  /** Whether the document carries a tombstone. */
  isDocumentDeleted(documentId: string): Promise<boolean>;
  /** Each document's tombstone and largest sequence, read together in one transaction. */
  readDocumentStates(documentIds: readonly string[]): Promise<Map<string, DocumentState>>;
  /** Removes the tombstone, so that the document can be written again. */
  restoreDocument(documentId: string): Promise<void>;
  /** Closes the backend's connection; a later call opens it again. */
  close(): void;
}
