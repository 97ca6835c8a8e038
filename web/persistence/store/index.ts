// Public surface of the local document store: the store interface and its records, the backends
// and their factory, loading a stored document into a kernel, and the attachment store.

export type { DocumentStore } from './document-store';
export type {
  AIApplicationCommit,
  AIApplicationReceipt,
  AIApplicationRecord,
  AIApplicationResult,
  CheckpointRecord,
  DocumentState,
  OutboxEntry,
  OutboxPromotion,
  UpdateRecord,
  UpdateToAppend,
  Watermarks,
} from './store-records';
export { ENCODINGS, isLegacyPayload, isNativeEncoding } from './payload-encoding';
export { isValidAIReceipt } from './ai-receipt';
export { createDocumentStore } from './create-document-store';
export type { DocumentStoreBackend, DocumentStoreOptions } from './create-document-store';
export { createMemoryDocumentStore } from './memory-backend';
export type { MemoryDocumentStore } from './memory-backend';
export { createIndexedDBDocumentStore } from './indexeddb-backend';
export { DOCUMENT_DATABASE, DOCUMENT_DATABASE_VERSION } from './indexeddb-schema';
export { loadStoredDocument } from './load-document';
export type { LoadedDocument } from './load-document';
export { ATTACHMENT_CHANNEL, ATTACHMENT_DATABASE, createAttachmentStore } from './attachment-store';
export type { AttachmentStore, AttachmentStoreOptions, AttachmentWriteTracker, StoredAttachment } from './attachment-store';
