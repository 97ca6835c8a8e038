// Public surface of local persistence. The folder owns the CRDT document kernel over Loro: loading
// the Loro runtime, writing documents into the CRDT and projecting them back, the size limits,
// local undo with its replay journal, checkpoints, owner leases and saves, and the exchange of
// snapshots and updates with other peers.
// It may import the model; it must never import the app, the canvas, editing or any DOM view.

export { loadLoro } from './loro-runtime';
export { LoroKernel } from './loro-kernel';
export { NO_LOCAL_CONTRIBUTION_TO_UNDO } from './undo-history';
export { NEW_DOCUMENT_ID, openDocument } from './open-document';
/** What opening a document by id answers. */
export type { OpenOutcome } from './open-document';
/** The local document store: its interface, records, backends, loader and the attachment store. */
export {
  ATTACHMENT_CHANNEL,
  ATTACHMENT_DATABASE,
  DOCUMENT_DATABASE,
  DOCUMENT_DATABASE_VERSION,
  ENCODINGS,
  createAttachmentStore,
  createDocumentStore,
  createIndexedDBDocumentStore,
  createMemoryDocumentStore,
  isLegacyPayload,
  isNativeEncoding,
  isValidAIReceipt,
  loadStoredDocument,
} from './store/index';
export type {
  AIApplicationCommit,
  AIApplicationReceipt,
  AIApplicationRecord,
  AIApplicationResult,
  AttachmentStore,
  AttachmentStoreOptions,
  AttachmentWriteTracker,
  CheckpointRecord,
  DocumentStore,
  DocumentStoreBackend,
  DocumentStoreOptions,
  LoadedDocument,
  MemoryDocumentStore,
  OutboxEntry,
  OutboxPromotion,
  StoredAttachment,
  UpdateRecord,
  UpdateToAppend,
  Watermarks,
} from './store/index';
