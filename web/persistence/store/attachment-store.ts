// The bytes of images and other attachments, shared by all documents and keyed by asset id. Each
// write is its own transaction, reported to the caller's write tracker and announced to the other
// windows. Deleting a document leaves its attachments: other documents may use them.

import type { NoderaError } from '../../model/index';
import { persistenceHealth } from '../persistence-health';
import { SharedConnection } from './indexeddb-connection';
import { requestResult } from './indexeddb-requests';
import { runTransaction } from './indexeddb-transaction';
import { RecentMessageIds } from './recent-message-ids';
import { storageFailure } from './storage-error';

/** The database of attachment bytes. */
export const ATTACHMENT_DATABASE = 'nodera-asset-bytes';
/** The broadcast channel on which writes and removals are announced. */
export const ATTACHMENT_CHANNEL = 'nodera-asset-bytes';

const VERSION = 1;
const STORE = 'bytes';
const REMEMBERED_MESSAGES = 256;
const OPEN_FAILED = '无法打开附件库';
const WRITE_FAILED = '附件写入失败';
const REMOVE_FAILED = '附件清理失败';
const READ_FAILED = '附件读取失败';

/** A stored attachment. */
export interface StoredAttachment {
  bytes: Uint8Array;
  mimeType: string;
}

/** Called when a durable write begins; the answer is called when it ends, with the failure message if it failed. */
export type AttachmentWriteTracker = (pool: 'attachments', key: string) => (failure?: string) => void;

/** Options of `createAttachmentStore`. */
export interface AttachmentStoreOptions {
  /** Where write outcomes go; the process-wide persistence-health registry by default. */
  trackWrite?: AttachmentWriteTracker;
}

/** The attachment store of this window. */
export interface AttachmentStore {
  /** Stores the bytes under the asset id and tells the other windows. */
  write(id: string, mimeType: string, bytes: Uint8Array): Promise<void>;
  /** The stored attachment, or undefined when there is none. */
  read(id: string): Promise<StoredAttachment | undefined>;
  /** Removes the attachment and tells the other windows. */
  remove(id: string): Promise<void>;
  /** Listens for attachments written or removed by other windows; returns the unsubscribe. */
  subscribe(listener: (id: string) => void): () => void;
  /** Closes the connection and the channel. */
  close(): void;
}

interface Announcement {
  id: string;
  messageId: string;
}

function isAnnouncement(value: unknown): value is Announcement {
  const candidate = value as Partial<Announcement> | null;
  return typeof candidate?.id === 'string' && typeof candidate.messageId === 'string';
}

/** The attachment store over the browser database. */
export function createAttachmentStore(options: AttachmentStoreOptions = {}): AttachmentStore {
  const connection = new SharedConnection({
    name: ATTACHMENT_DATABASE,
    version: VERSION,
    upgrade(db) {
      if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE, { keyPath: 'id' });
    },
    messages: { missing: OPEN_FAILED, openFailed: OPEN_FAILED, blocked: OPEN_FAILED },
  });
  const listeners = new Set<(id: string) => void>();
  const recent = new RecentMessageIds(REMEMBERED_MESSAGES);
  const channel = typeof BroadcastChannel === 'undefined' ? undefined : new BroadcastChannel(ATTACHMENT_CHANNEL);
  if (channel) {
    channel.onmessage = (event: MessageEvent<unknown>) => {
      if (!isAnnouncement(event.data) || recent.seen(event.data.messageId)) return;
      for (const listener of [...listeners]) listener(event.data.id);
    };
  }

  async function inTransaction<T>(mode: IDBTransactionMode, failure: string, body: (store: IDBObjectStore) => Promise<T>): Promise<T> {
    const db = await connection.get();
    try {
      return await runTransaction(db, [STORE], mode, (transaction) => body(transaction.objectStore(STORE)));
    } catch (error) {
      throw storageFailure(failure, error instanceof Error ? error.message : undefined);
    }
  }

  function announce(id: string): void {
    if (!channel) return;
    const messageId = crypto.randomUUID();
    recent.seen(messageId);
    channel.postMessage({ id, messageId } satisfies Announcement);
  }

  const trackWrite = options.trackWrite ?? persistenceHealth.trackWrite;

  async function trackedWrite(id: string, failure: string, body: (store: IDBObjectStore) => Promise<unknown>): Promise<void> {
    const settle = trackWrite('attachments', id);
    try {
      await inTransaction('readwrite', failure, body);
    } catch (error) {
      settle((error as NoderaError).message);
      throw error;
    }
    settle();
    announce(id);
  }

  return {
    write: (id, mimeType, bytes) => trackedWrite(id, WRITE_FAILED, (store) => requestResult(store.put({ id, mimeType, bytes: bytes.slice() }))),
    async read(id) {
      const stored = (await inTransaction('readonly', READ_FAILED, (store) => requestResult(store.get(id)))) as (StoredAttachment & { id: string }) | undefined;
      return stored && { bytes: stored.bytes, mimeType: stored.mimeType };
    },
    remove: (id) => trackedWrite(id, REMOVE_FAILED, (store) => requestResult(store.delete(id))),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    close() {
      connection.close();
      channel?.close();
    },
  };
}
