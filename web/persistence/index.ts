// Public surface of local persistence. The folder owns the CRDT document kernel over Loro: loading
// the Loro runtime, writing documents into the CRDT and projecting them back, the size limits,
// local undo with its replay journal, checkpoints, owner leases and saves, and the exchange of
// snapshots and updates with other peers. Above the store it owns the document repository (catalog,
// saves serialised across windows, removal, announcements of committed writes), the persist queue
// of an open document and the persistence-health registry.
// It may import the model; it must never import the app, the canvas, editing or any DOM view.

export { compiledLoroModule, loadLoro, useCompiledLoro } from './loro-runtime';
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
  DocumentState,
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
/** A stored document's topic titles and tree, read straight from its CRDT state. */
export { loadDocumentOutline } from './document-outline';
/** A stored document's outline, its sheets and topics. */
export type { DocumentOutline, OutlineNode, OutlineSheet } from './document-outline';
export { readAhead } from './read-ahead';
/** How a document is opened: from which repository. */
export type { OpenDocumentOptions } from './open-document';
/** The document repository: catalog, loading, saving (the editing kernel too), restoring and removing. */
export { DocumentRepository } from './document-repository';
/** The options, results and catalog records of the document repository. */
export type { DocumentRepositoryOptions, DocumentSaveOptions, HydrateResult, RestoreOptions, TrySaveOutcome } from './document-repository';
/** What the library lists for a document, and what its catalog stores. */
export type { CatalogItem, LibraryEntry } from './library-catalog';
/** A document's persisted CRDT state and the mark it stands at. */
export type { PersistedLoroState, PersistedMark } from './loro-state-export';
/** The options of saving the editing kernel. */
export type { KernelSaveOptions } from './kernel-save';
/** This window's document repository. */
export { defaultAttachmentStore, defaultRepository } from './default-repository';
/** The persist queue of an open document: saves every change, one save after another, and takes in other windows' writes. */
export { PersistQueue } from './persist-queue';
/** What a persist queue saves through, where it hears of other windows' writes, and how it reports. */
export type { KernelSaver, PersistQueueOptions, StoredUpdateSource } from './persist-queue';
/** Announcements of committed writes to the other windows: the channel, and the in-process stand-in. */
export { DOCUMENT_UPDATES_CHANNEL, broadcastDocumentUpdates, createInProcessDocumentUpdates } from './document-updates';
/** A committed write as announced, and where announcements travel. */
export type { DocumentUpdate, DocumentUpdates } from './document-updates';
/** The persistence-health registry: pending and failed writes per storage pool. */
export { PERSISTENCE_POOLS, PersistenceHealth, persistenceHealth } from './persistence-health';
/** The pools, per-pool state and write settlement of the persistence-health registry. */
export type { FailedWrite, PersistencePool, PoolHealth, SettleWrite } from './persistence-health';
/** What the user is told about saving: status kinds from save facts, their labels, phases and the popover's local detail. */
export { localSaveDetail, saveLabel, savePhase, saveStatusOf } from './save-status';
/** A save status, its facts, its label and the label's phase. */
export type { PendingSyncReason, SaveFacts, SaveLabel, SavePhase, SaveStatus, SaveStatusKind, SaveTone } from './save-status';
/** Telling a failed save's kind: quota, corruption or other. */
export { classifyWriteFailure } from './write-failure';
/** The kinds of failed saves. */
export type { WriteFailureKind } from './write-failure';
/** Storage health: the estimate and its pressure, the presence of local documents, and the lines shown for them. */
export { pressureLevel, readStorageEstimate } from './storage-pressure';
export type { PressureLevel, StorageEstimate } from './storage-pressure';
export { HAD_LOCAL_DATA_KEY, presenceOf } from './storage-presence';
export type { Presence, PresenceFacts } from './storage-presence';
export { presenceLine, pressureLine, workspaceShowsPresence, writeFailureLine } from './storage-lines';
export type { StorageLine } from './storage-lines';
/** What settings say about persistence health, summed over the document windows that publish it. */
export { POOL_NAMES, healthCounts, healthSummary, poolLine, sumHealthCounts } from './health-texts';
export type { HealthCounts, PoolCounts } from './health-texts';
export { HEALTH_CHANNEL, followHealth, publishHealth } from './health-broadcast';
/** Saving and clearing the local undo and redo history once it is full. */
export { resetLocalHistoryAfterSave } from './history-reset';
export type { HistoryResetOutcome, HistoryResetSaves } from './history-reset';
/** The window's flushers: input held outside the document, pushed in before a close or a flush. */
export { anyFlusherUnsafe, registerFlusher, runFlushers } from './flusher-registry';
/** Input held outside the document and how to push it in. */
export type { Flusher } from './flusher-registry';
/** Named locks shared by the windows, and the in-process stand-in. */
export { browserLocks, createInProcessLocks, defaultNamedLocks } from './named-locks';
/** A set of named exclusive locks. */
export type { NamedLocks } from './named-locks';
/** The key-value storage the catalog lives in, and its in-memory stand-in. */
export { createMemoryKeyValueStorage, defaultKeyValueStorage } from './key-value-storage';
/** The part of the page's key-value storage persistence uses. */
export type { KeyValueStorage } from './key-value-storage';
/** When each document was last opened on this device, and the key those times are stored under. */
export { OPENING_TIMES_KEY, readOpeningTimes } from './opening-times';
/** The library shelf: groups, pins and opening stamps, read, merged and pruned as a plain value. */
export {
  MAX_DOCUMENT_RECORDS,
  MAX_LIVE_GROUPS,
  MAX_OPENED_RECORDS,
  emptyShelf,
  isGroupName,
  isLiveGroup,
  isShelfDocumentId,
  mergeShelves,
  normaliseGroupName,
  normaliseShelf,
  pruneShelf,
  shelfJson,
} from './library-shelf';
/** A shelf, one of its groups and one of its document records. */
export type { Shelf, ShelfGroup, ShelfRecord } from './library-shelf';
/** The shelf's timestamps: comparison and stamping that never goes backwards. */
export { NEVER, compareStamps, isStamp, stampAfter } from './shelf-stamps';
/** What the user does to the shelf, and what the library asks of it. */
export {
  GROUP_MESSAGES,
  assignDocument,
  createGroup,
  dissolveGroup,
  documentGroup,
  effectiveGroupFilter,
  isPinned,
  liveGroups,
  passesGroupFilter,
  pinnedFirst,
  removeDocuments,
  renameGroup,
  setPinned,
  stampOpened,
} from './shelf-operations';
/** The outcomes of shelf operations and the library's group filter. */
export type { GroupFilter, GroupOutcome, ShelfOutcome, ShelfRefusal } from './shelf-operations';
/** The library's data in key-value storage, shared with the other windows. */
export { SHELF_KEY, ShelfStorage, VIEW_MODE_KEY } from './shelf-storage';
/** The library's view mode and a change of the shelf. */
export type { LibraryViewMode, ShelfChange } from './shelf-storage';
/** A document copied into a new, unrelated one under new ids. */
export { COPY_SUFFIX, duplicateDocument } from './duplicate-document';
/** How a copy is made. */
export type { DuplicateOptions } from './duplicate-document';
