// The document repository: the one way the front end reads and writes stored documents. It
// serialises the writes of a document within the window and, through a named lock, across
// windows; saves the editing kernel as small deltas; keeps the library catalog; and deletes and
// restores documents. Cloud sync adds its own operations on top of these.

import type { Document } from '../model/index';
import { NoderaError, cloneJson, yieldToEventLoop } from '../model/index';
import { removeDocument } from './document-removal';
import type { DocumentSummary } from './document-summary';
import { loadDocumentSummary } from './document-summary';
import type { DocumentUpdate, DocumentUpdates } from './document-updates';
import { broadcastDocumentUpdates } from './document-updates';
import type { KernelSaveOptions } from './kernel-save';
import { saveKernel } from './kernel-save';
import type { RollOverResult } from './kernel-types';
import type { KeyValueStorage } from './key-value-storage';
import { defaultKeyValueStorage } from './key-value-storage';
import type { CatalogItem, LibraryEntry } from './library-catalog';
import { LibraryCatalog } from './library-catalog';
import { exportLoroState } from './loro-state-export';
import { lastOpenedDocument, noteDocumentOpened } from './opening-times';
import type { PersistedLoroState } from './loro-state-export';
import { LoroKernel } from './loro-kernel';
import { loadLoro } from './loro-runtime';
import type { NamedLocks } from './named-locks';
import { defaultNamedLocks } from './named-locks';
import type { NativeSaveOptions } from './native-save';
import { saveNative } from './native-save';
import type { PersistenceHealth } from './persistence-health';
import { persistenceHealth } from './persistence-health';
import type { RepositoryContext } from './repository-context';
import type { SaveFacts, SaveStatus } from './save-status';
import { saveStatusOf } from './save-status';
import { memoryOf, withDocumentWrite } from './repository-context';
import type { DocumentStore, LoadedDocument } from './store/index';
import { loadStoredDocument } from './store/index';
import { importStoredUpdates } from './stored-update-import';
import { readAhead } from './read-ahead';

const ID_CHANGED = '更新不能改变文档 ID';
/** Documents whose summaries are read ahead of the one being listed. */
const SUMMARIES_AHEAD = 8;
/** While the catalog loads, listeners hear of the entries after the first and then every this many. */
const ENTRIES_PER_NOTICE = 50;

const RESTORE_CHANGED = '恢复准备后本机文档已变化，请重新核对';
const RESTORE_PENDING_SYNC = '本机仍有待同步改动，请先同步或另存副本后再恢复备份';
const RESTORE_UNLOCKED = '当前环境无法锁定其他窗口的本机改动，请先另存副本再恢复备份';

/** Where a repository keeps documents and what it shares with the other windows. */
export interface DocumentRepositoryOptions {
  store: DocumentStore;
  /** The catalog's key-value storage; the page's `localStorage` by default. */
  storage?: KeyValueStorage;
  /** Cross-window locks; the web view's lock manager by default. */
  locks?: NamedLocks;
  /** Where writes are reported; the process-wide registry by default. */
  health?: PersistenceHealth;
  /** Where committed writes are announced to the other windows; the web view's broadcast channel by default. */
  updates?: DocumentUpdates;
}

/** What loading the catalog found: the items considered and the documents that loaded. */
export interface HydrateResult {
  catalogCount: number;
  recoveredCount: number;
}

/** Options of saving a portable document. */
export type DocumentSaveOptions = Pick<NativeSaveOptions, 'isBuiltinExample'>;

/** Options of restoring a document (from a backup, for example). */
export interface RestoreOptions {
  /** The `localCommitted` the caller prepared against; a different one refuses the restore. */
  expectedLocalSequence?: number;
  /** Refuse when the document has batches waiting for the cloud or other windows cannot be locked out. */
  onlyIfNoPending?: boolean;
}

/** What `trySave` answers. */
export type TrySaveOutcome = { ok: true; entry: LibraryEntry } | { ok: false; error: NoderaError };

function asNoderaError(error: unknown): NoderaError {
  if (error instanceof NoderaError) return error;
  return new NoderaError('STORAGE_WRITE_FAILED', error instanceof Error ? error.message : String(error));
}

/** The documents of this window's store, with their library catalog. */
export class DocumentRepository {
  private readonly context: RepositoryContext;
  private hydrated: Promise<HydrateResult> | undefined;

  constructor(options: DocumentRepositoryOptions) {
    const storage = options.storage ?? defaultKeyValueStorage();
    const locks = options.locks ?? defaultNamedLocks();
    this.context = {
      ...memoryOf(options.store),
      store: options.store,
      storage,
      locks,
      health: options.health ?? persistenceHealth,
      catalog: new LibraryCatalog(storage, locks),
      updates: options.updates ?? broadcastDocumentUpdates(),
    };
  }

  /**
   * Loads the catalog once: its items, plus the stored documents it misses, each read for its
   * entry. Unreadable documents are skipped; those found only in the store join the catalog.
   */
  hydrate(): Promise<HydrateResult> {
    this.hydrated ??= this.loadCatalog();
    return this.hydrated;
  }

  /** The library: documents not deleted, most recently updated first. */
  list(): LibraryEntry[] {
    return this.context.catalog.list();
  }

  /** Calls `listener` whenever the library changes; the answer stops it. */
  subscribe(listener: () => void): () => void {
    return this.context.catalog.subscribe(listener);
  }

  /** A private copy of the stored document, or null when there is none or it is deleted. */
  async load(documentId: string): Promise<Document | null> {
    if (this.context.catalog.isDeleted(documentId)) return null;
    const cached = await this.cachedDocument(documentId);
    if (cached) return cloneJson(cached) as Document;
    const loaded = await loadStoredDocument(this.context.store, documentId);
    if (!loaded) return null;
    try {
      return loaded.kernel.toPortable();
    } finally {
      loaded.kernel.dispose();
    }
  }

  /** The stored document in a kernel the caller owns, or null when there is none or it is deleted. */
  async loadLoro(documentId: string): Promise<LoadedDocument | null> {
    if (this.context.catalog.isDeleted(documentId)) return null;
    return loadStoredDocument(this.context.store, documentId);
  }

  /**
   * The stored document in a kernel for editing, or null. When no write landed during the load,
   * the state is remembered as committed, so that the first save is already a delta.
   */
  async openLoro(documentId: string): Promise<LoroKernel | null> {
    const { store, projections } = this.context;
    if (this.context.catalog.isDeleted(documentId)) return null;
    const before = await store.getWatermarks(documentId);
    const loaded = await loadStoredDocument(store, documentId);
    if (!loaded) return null;
    const { kernel } = loaded;
    const after = await store.getWatermarks(documentId).catch(() => undefined);
    if (after?.localCommitted === before.localCommitted && !loaded.legacy && !kernel.hasPendingUpdates()) {
      projections.rememberKernel(kernel, after.localCommitted, loaded.allowLegacyRebase);
    }
    return kernel;
  }

  /**
   * Whether this device already knows a document by this id: listed in the library, stored, or
   * deleted here. An imported document with such an id must become a copy with new ids.
   */
  async isIdTaken(documentId: string): Promise<boolean> {
    const { catalog, store } = this.context;
    if (catalog.isDeleted(documentId) || catalog.list().some((entry) => entry.documentId === documentId)) return true;
    if ((await store.getWatermarks(documentId)).localCommitted > 0) return true;
    return store.isDocumentDeleted(documentId);
  }

  /** Saves a portable document over the stored one (or as a new one); answers its library entry. */
  save(document: Document, options: DocumentSaveOptions = {}): Promise<LibraryEntry> {
    return withDocumentWrite(this.context, document.documentId, () => this.saveLocked(document, options));
  }

  /** `save`, answering a failure instead of throwing it. */
  async trySave(document: Document, options: DocumentSaveOptions = {}): Promise<TrySaveOutcome> {
    try {
      return { ok: true, entry: await this.save(document, options) };
    } catch (error) {
      return { ok: false, error: asNoderaError(error) };
    }
  }

  /** Saves the editing kernel: a delta after the last save, merging other windows' writes when needed. */
  saveKernel(kernel: LoroKernel, options: KernelSaveOptions = {}): Promise<void> {
    return saveKernel(this.context, kernel, options);
  }

  /**
   * Imports into the editing kernel what other windows committed after the state this window knows,
   * without writing it again; `announced` is the sequence an announcement named. Answers whether
   * the kernel's history rolled over to make room.
   */
  importStoredUpdates(kernel: LoroKernel, announced?: number): Promise<RollOverResult> {
    return importStoredUpdates(this.context, kernel, announced);
  }

  /** Stamps the document as opened on this device now. */
  noteOpened(documentId: string): void {
    noteDocumentOpened(this.context.storage, documentId);
  }

  /** The document opened last on this device, unless it was deleted here; null when there is none. */
  lastOpened(): string | null {
    const documentId = lastOpenedDocument(this.context.storage);
    return documentId !== null && !this.context.catalog.isDeleted(documentId) ? documentId : null;
  }

  /**
   * The save status of a document from what its editor knows (writing, failed) and `extra` facts
   * about the cloud; for a cloud document the store's watermarks and outbox tell whether the cloud
   * has acknowledged everything.
   */
  async deriveLabelFacts(documentId: string, writing: boolean, localWriteFailed: boolean, extra: SaveFacts = {}): Promise<SaveStatus> {
    const isCloudDocument = extra.isCloudDocument ?? this.context.catalog.noteItem(documentId).isCloud;
    const facts: SaveFacts = { ...extra, writing, localWriteFailed, isCloudDocument };
    if (isCloudDocument && !writing && !localWriteFailed && extra.durableAcked === undefined) {
      const [{ localCommitted, durable }, outbox] = await Promise.all([
        this.context.store.getWatermarks(documentId),
        this.context.store.listOutbox(documentId),
      ]);
      facts.durableAcked = outbox.length === 0 && (localCommitted === 0 || (durable ?? 0) >= localCommitted);
    }
    return saveStatusOf(facts);
  }

  /** Calls `listener` when another window announces a committed write; the answer stops it. */
  subscribeDocumentUpdates(listener: (update: DocumentUpdate) => void): () => void {
    return this.context.updates.subscribe(listener);
  }

  /** Loads the document, lets `change` make the next version and saves it, all under the document's lock. */
  update(documentId: string, change: (document: Document) => Document | Promise<Document>): Promise<LibraryEntry> {
    return withDocumentWrite(this.context, documentId, async () => {
      const current = await this.load(documentId);
      if (!current) throw new NoderaError('COMMAND_REJECTED', `找不到文档「${documentId}」`);
      const next = await change(current);
      if (next.documentId !== documentId) throw new NoderaError('COMMAND_REJECTED', ID_CHANGED);
      return this.saveLocked(next, {});
    });
  }

  /** Brings a document back (also one deleted here) as `document`; answers its library entry. */
  restore(document: Document, options: RestoreOptions = {}): Promise<LibraryEntry> {
    const { store, catalog, locks } = this.context;
    const documentId = document.documentId;
    return withDocumentWrite(this.context, documentId, async () => {
      const { localCommitted } = await store.getWatermarks(documentId);
      if (options.expectedLocalSequence !== undefined && options.expectedLocalSequence !== localCommitted) {
        throw new NoderaError('VERSION_CONFLICT', RESTORE_CHANGED);
      }
      if (options.onlyIfNoPending) {
        if ((await store.listOutbox(documentId)).length > 0) throw new NoderaError('COMMAND_REJECTED', RESTORE_PENDING_SYNC);
        if (!locks.spansWindows && localCommitted > 0) throw new NoderaError('COMMAND_REJECTED', RESTORE_UNLOCKED);
      }
      await store.restoreDocument(documentId);
      catalog.markDeleted(documentId, false);
      return this.saveLocked(document, {});
    });
  }

  /** Deletes the document on this machine; false when the library does not list it. */
  remove(documentId: string): Promise<boolean> {
    return removeDocument(this.context, documentId);
  }

  /**
   * Lets a document deleted on this machine be written again, empty, as a new copy: used when a
   * built-in sample whose edited copy was deleted is opened again. False when it was not deleted.
   */
  async forgetDeletion(documentId: string): Promise<boolean> {
    const { store, catalog } = this.context;
    if (!catalog.isDeleted(documentId) && !(await store.isDocumentDeleted(documentId))) return false;
    await withDocumentWrite(this.context, documentId, async () => {
      await store.restoreDocument(documentId);
      catalog.markDeleted(documentId, false);
    });
    return true;
  }

  /** Runs `read` on the latest stored document (or null) while no write of it can land. */
  withLatestDocument<T>(documentId: string, read: (document: Document | null) => T | Promise<T>): Promise<T> {
    return withDocumentWrite(this.context, documentId, async () => read(await this.load(documentId)));
  }

  /** The document's persisted CRDT state with the mark it stands at, or null. */
  exportLoroState(documentId: string): Promise<PersistedLoroState | null> {
    return exportLoroState(this.context, documentId);
  }

  /** The remembered projection of the document when it is the stored state (shared, never to be modified). */
  private async cachedDocument(documentId: string): Promise<Document | undefined> {
    const cached = this.context.projections.get(documentId);
    if (!cached?.committed) return undefined;
    const { localCommitted } = await this.context.store.getWatermarks(documentId);
    return cached.committed.sequence === localCommitted ? cached.document : undefined;
  }

  /** What the library lists of the stored document, or null when there is none or it is deleted. */
  private async summary(documentId: string): Promise<DocumentSummary | null> {
    if (this.context.catalog.isDeleted(documentId)) return null;
    return (await this.cachedDocument(documentId)) ?? loadDocumentSummary(this.context.store, documentId);
  }

  /** Reconciles the stored kernel to `document` (or starts one from it) and saves it; the caller holds the lock. */
  private async saveLocked(document: Document, options: DocumentSaveOptions): Promise<LibraryEntry> {
    const documentId = document.documentId;
    // A save can come before anything opened a document (an import confirmed on the library).
    await loadLoro();
    const stored = await loadStoredDocument(this.context.store, documentId);
    const kernel = stored ? stored.kernel : LoroKernel.fromPortable(document, { trackUndo: false });
    try {
      if (stored) {
        const outcome = kernel.reconcilePortable(document, { recordHistory: false, notify: false });
        if (!outcome.ok) throw new NoderaError('COMMAND_REJECTED', outcome.message);
      }
      await saveNative(this.context, kernel, options);
    } finally {
      kernel.dispose();
    }
    return this.context.catalog.entry(documentId)!;
  }

  private async loadCatalog(): Promise<HydrateResult> {
    const { store, catalog } = this.context;
    // The store is listed while the engine loads and the catalog's own items are read first.
    const storedIds = store.listDocumentIds();
    storedIds.catch(() => undefined);
    // Documents are read through the engine: without it loaded every one would be skipped as unreadable.
    await loadLoro();
    const listed = new Set<string>();
    const fromCatalog: CatalogItem[] = [];
    for (const item of catalog.storedItems()) {
      if (listed.has(item.documentId) || catalog.isDeleted(item.documentId)) continue;
      listed.add(item.documentId);
      fromCatalog.push(item);
    }
    let recoveredCount = 0;
    const take = async (items: readonly CatalogItem[], fromStore: boolean) => {
      const summaries = readAhead(items.length, SUMMARIES_AHEAD, (index) => this.summary(items[index]!.documentId).catch(() => null));
      for (const [index, item] of items.entries()) {
        catalog.keepItem(item);
        // One document at a time, each in a task of its own, so that the page stays responsive.
        await yieldToEventLoop();
        const summary = await summaries(index);
        if (!summary) continue;
        catalog.setEntry(summary);
        recoveredCount += 1;
        if (fromStore) await catalog.persist(item.documentId);
        // The library draws its first rows as soon as some are known, and follows as more arrive.
        if (recoveredCount % ENTRIES_PER_NOTICE === 1) catalog.notify();
      }
    };
    await take(fromCatalog, false);
    const fromStore: CatalogItem[] = [];
    for (const documentId of await storedIds) {
      if (listed.has(documentId) || catalog.isDeleted(documentId)) continue;
      fromStore.push({ documentId, isBuiltinExample: false, isCloud: false, cloudStateInferred: true });
    }
    await take(fromStore, true);
    const considered = fromCatalog.length + fromStore.length;
    if (considered > 0) catalog.notify();
    return { catalogCount: considered, recoveredCount };
  }
}
