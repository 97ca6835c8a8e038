// The records the document store keeps: the per-document log of updates, one checkpoint, the
// durability watermark, the cloud outbox and the atomic adoptions of AI-generated changes.

import type { StoredProjection } from '../stored-projection';

/** One committed write in a document's log. */
export interface UpdateRecord {
  documentId: string;
  /** Position in the document's log, from 1; assigned by the store on append. */
  sequence: number;
  /** The payload, read according to `encoding`. */
  bytes: Uint8Array;
  /** The cloud batch carrying this update; null for local-only writes. */
  batchId: string | null;
  /** The document's `updatedAt` at the time of the write. */
  createdAt: string;
  /** Payload kind; absent on records written before the CRDT form. */
  encoding?: string;
  /** Updates the payload still depends on, imported after it. */
  pendingUpdates?: Uint8Array[];
}

/** What a caller appends: the store assigns the sequence. */
export type UpdateToAppend = Omit<UpdateRecord, 'sequence' | 'batchId'> & { batchId?: string | null };

/** The one full state kept per document. */
export interface CheckpointRecord {
  documentId: string;
  /** The last update sequence the snapshot includes. */
  upToSequence: number;
  /** A full Loro snapshot, or a legacy JSON document. */
  snapshot: Uint8Array;
  pendingUpdates: Uint8Array[];
  createdAt: string;
  encoding: string;
  /** The projection of the snapshot's state, read when it is opened instead of the CRDT (see `StoredProjection`). */
  projection?: StoredProjection;
}

/** What a batch read tells of one document: whether it carries a tombstone and its largest stored sequence. */
export interface DocumentState {
  deleted: boolean;
  localCommitted: number;
}

/** How far a document is committed here and confirmed by the cloud. */
export interface Watermarks {
  /** The largest stored sequence; 0 when nothing is committed. */
  localCommitted: number;
  /** The sequence the cloud has confirmed, or null. */
  durable: number | null;
}

/** A batch waiting to be sent to the cloud. */
export interface OutboxEntry {
  batchId: string;
  documentId: string;
  updateBytes: Uint8Array;
  /** Asset ids the batch needs on the server. */
  assetIds: string[];
  createdAt: string;
  attempts: number;
}

/** Proof of one adoption of an AI draft into a document. */
export interface AIApplicationReceipt {
  id: string;
  draftId: string;
  draftHash: string;
  planHash: string;
  targetDocumentId: string;
  deviceId: string;
  applicationRound: number;
  groupIds: string[];
  idMap: Record<string, string>;
  revertedApplicationId: string | null;
  createdAt: string;
}

/** A stored adoption: the update it wrote, its receipt and the document JSON before it. */
export interface AIApplicationRecord {
  record: UpdateRecord;
  receipt: AIApplicationReceipt;
  beforeSnapshot?: Uint8Array;
}

/** The arguments of an atomic adoption. */
export interface AIApplicationCommit {
  update: UpdateToAppend;
  receipt: AIApplicationReceipt;
  beforeSnapshot?: Uint8Array;
  expectedLocalSequence?: number;
  assetIds?: string[];
}

/** An adoption's outcome; `replayed` when the same receipt had already been committed. */
export interface AIApplicationResult extends AIApplicationRecord {
  replayed: boolean;
}

/** Queues an already stored local update for the cloud. */
export interface OutboxPromotion {
  documentId: string;
  sequence: number;
  batchId: string;
  assetIds?: string[];
}
