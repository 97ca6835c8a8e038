// The CRDT document kernel: the open document kept inside a Loro document. It offers the plain
// kernel's operations (commands, batches, the portable document) and adds what persistence and sync
// need: snapshots and updates, version vectors, a lineage, merging, checkpoints and local undo.

import type { Container, LoroDoc, LoroTreeNode, LoroEventBatch, PeerID, TreeID, UndoManager, Value, VersionVector } from 'loro-crdt';
import type { Command, CommandFailure, Document, JsonValue, KernelNode, Node, NoderaErrorCode, SheetSummary } from '../model/index';
import {
  DocumentKernel,
  NoderaError,
  UNPAIRED_SURROGATE_MESSAGE,
  cloneJson,
  isPlainObject,
  isWellFormedText,
  jsonEqual,
  validateDocument,
} from '../model/index';
import { canonicalHash } from './canonical-hash';
import { LINEAGE_SCHEMA, ORIGIN, ROOT, entityContainer } from './container-names';
import { writeDocument } from './document-writer';
import type { ContentWrite } from './document-writer';
import { reconcileList, writeRecord } from './field-writer';
import { GROUP_MARK_BYTES, HistoryJournal, UNDO_ENTRIES, writeEntrySize } from './history-journal';
import type { JournalEntry } from './history-journal';
import type {
  ApplyOptions,
  Checkpoint,
  Clock,
  CreateEmptyOptions,
  ForkOptions,
  FromPortableOptions,
  FromSnapshotOptions,
  ImportOptions,
  ImportOutcome,
  Lineage,
  LoroKernelEvent,
  LoroKernelListener,
  LoroOutcome,
  OwnerLease,
  ReconcileOptions,
  RollOverResult,
  SaveRelease,
} from './kernel-types';
import { LIMITS, SIZE_CHECK_THRESHOLD, checkBeforeLocalWrite, checkBlob, checkCombined } from './limits';
import { loro } from './loro-runtime';
import type { Projection } from './projection';
import type { TopicTree } from './projection-edits';
import { insertLeaf, moveBranch, removeBranches } from './projection-edits';
import { nodeData, nodeFromData, readLineage, readProjection } from './projection';
import { hasLateContribution, rebaselineRecords, recordHiddenSubtrees, recordRemovedBranches } from './visibility';
import type { CapturedEvent } from './projection-patch';
import { checkLocalWrite, patchProjection } from './projection-patch';
import type { UndoEntry } from './undo-entry';
import { absorbEvents, laterContribution, newEntry } from './undo-entry';
import { passWriteStage } from './write-faults';
import type { LeaseOperations } from './owner-lease';
import { createOwnerLease } from './owner-lease';

export const DISPOSED_MESSAGE = 'Loro kernel has been disposed';
export const LEASE_LOCKED_MESSAGE = 'Loro kernel is locked by an owner lease';
export const ACTIVE_WRITE_MESSAGE = 'Loro kernel has an active write';
export const PENDING_SAVE_MESSAGE = 'Loro kernel has a pending save';
export const COMMAND_NOT_COMMITTED = '命令未提交，请重试。';
const UNDO_NOT_DONE = '撤销或重做未完成，请重试。';
export const NOTHING_TO_UNDO = '没有可撤销的本地贡献';
export const HISTORY_FULL = '撤销历史已达容量上限。';
const LINEAGE_MISMATCH = 'Loro 共同历史不匹配；需要显式迁移，不能合并不同初始化副本';
const IMPORT_PREFIX = 'Loro 更新未导入：';
const LATE_CONTRIBUTION = '迟到的离线贡献位于已撤销内容中；请保留本机内容并创建恢复副本';

/** Commands whose whole effect is on one node's data map (and `updatedAt`). */
const NODE_FIELD_COMMANDS: ReadonlySet<string> = new Set([
  'node.setTitle',
  'node.setNote',
  'node.setStyle',
  'node.setLinks',
  'node.setLayoutOverride',
  'node.setImageLayout',
  'node.setCanvasOffset',
  'node.setAIData',
]);
/** Commands whose whole effect is on the document's own fields. */
const DOCUMENT_FIELD_COMMANDS: ReadonlySet<string> = new Set(['document.rename', 'document.setTheme', 'document.setAIData']);

interface WriteMark {
  version: VersionVector;
  deltas: number;
  journal: number;
  pending: Uint8Array[];
}

interface CheckpointRecord {
  epoch: number;
  journalLength: number;
  /** The journal's last entry when the checkpoint was taken: its prefix must still hold it. */
  lastEntry: JournalEntry | undefined;
  /** How many write deltas were kept when the checkpoint was taken. */
  deltas: number;
  lease: object | undefined;
}

interface Resources {
  doc: LoroDoc;
  undo: UndoManager | undefined;
  unsubscribe: (() => void) | undefined;
}

/** A journal entry that did not replay as it first ran; the caller rebuilds without history. */
class ReplayFailure extends Error {}

class KernelFailure extends Error {
  constructor(
    readonly code: NoderaErrorCode,
    message: string,
  ) {
    super(message);
  }
}

const finalizer =
  typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry<Resources>((resources) => freeResources(resources))
    : undefined;

function freeResources(resources: Resources): void {
  try {
    resources.unsubscribe?.();
    resources.undo?.free();
    resources.doc.free();
  } catch {
    // Already freed.
  }
}

function systemClock(): number {
  return Date.now();
}

function peerOf(hex: string): bigint {
  return BigInt(`0x${hex.slice(0, 16)}`);
}

function failure(code: NoderaErrorCode, message: string): CommandFailure {
  return { ok: false, code, message };
}

function bytesEqual(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

/** The updates a document holds that still wait for their dependencies: none or one blob. */
function pendingOf(doc: LoroDoc): Uint8Array[] {
  const pending = doc.exportPendingUpdates();
  return pending && pending.length > 0 ? [pending] : [];
}

function samePending(a: readonly Uint8Array[], b: readonly Uint8Array[]): boolean {
  return a.length === b.length && a.every((blob, i) => bytesEqual(blob, b[i]!));
}

function hexOf(bytes: Uint8Array): string {
  let out = '';
  for (const byte of bytes) out += byte.toString(16).padStart(2, '0');
  return out;
}


function newDoc(peerId?: bigint | number | string): LoroDoc {
  const doc = new (loro().LoroDoc)();
  doc.setRecordTimestamp(false);
  if (peerId !== undefined) doc.setPeerId(peerId as bigint);
  return doc;
}

function portableNode(node: KernelNode): Node {
  const { parentId: _parent, ...rest } = node as KernelNode & { parentId?: unknown };
  return rest as Node;
}

export class LoroKernel {
  private resources: Resources;
  private readonly lineage: Lineage;
  private projection: Projection;
  /** The plain kernel in step with the CRDT; rebuilt on first use after imports and undo. */
  private plainKernel: DocumentKernel | undefined;
  private readonly trackUndo: boolean;
  private readonly clock: Clock;
  private listeners = new Set<LoroKernelListener>();
  private queued: LoroKernelEvent[] = [];
  private versionCounter = 0;
  private undoStack: UndoEntry[] = [];
  private redoStack: UndoEntry[] = [];
  private nextToken = 1;
  private currentToken = 0;
  private groupOpen = false;
  private groupToken = 0;
  private journal = new HistoryJournal();
  private epoch = 0;
  private writeActive = false;
  private rollbackActive = false;
  /** Set while the journal is being run again: events stay silent, failures abort the replay. */
  private replaying = false;
  private corrupted: Error | undefined;
  private disposed = false;
  private sizeEstimate = 0;
  /**
   * The snapshot at the last history reset (with the updates then pending) and the delta of every
   * write since: the journal replays from this base.
   */
  private replayBase: Uint8Array[];
  private deltas: Uint8Array[] = [];
  private readonly checkpoints = new WeakMap<Checkpoint, CheckpointRecord>();
  private outstandingLeaseCheckpoints = 0;
  private lease: { token: object; object: OwnerLease; checkpoints: Set<Checkpoint> } | undefined;
  private pendingSaves = 0;
  private saveQueue: Array<{ done: Promise<unknown> }> = [];
  private leaseWaiters: Array<() => void> = [];
  private leasesQueued = 0;
  /** The diff events of the current write, for patching the cached projection. */
  private captured: CapturedEvent[] = [];

  private constructor(
    doc: LoroDoc,
    lineage: Lineage,
    projection: Projection,
    options: { trackUndo: boolean; clock: Clock; sizeEstimate: number; opened?: Uint8Array[] },
  ) {
    this.lineage = lineage;
    this.replayBase = options.opened ?? [doc.export({ mode: 'snapshot' }), ...pendingOf(doc)];
    this.projection = projection;
    this.trackUndo = options.trackUndo;
    this.clock = options.clock;
    this.sizeEstimate = options.sizeEstimate;
    this.resources = { doc, undo: undefined, unsubscribe: undefined };
    this.resources.unsubscribe = doc.subscribe((batch) => this.onEvents(batch));
    this.installUndoManager();
    finalizer?.register(this, this.resources, this.resources);
  }

  // ---------------------------------------------------------------- constructors

  /** Converts a portable document. The same document always yields the same initial history. */
  static fromPortable(document: unknown, options: FromPortableOptions = {}): LoroKernel {
    if (!isWellFormedText(document)) throw new NoderaError('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
    const normalised = DocumentKernel.fromPortable(document).toPortable();
    const bootstrapId = canonicalHash({ schema: LINEAGE_SCHEMA, portable: normalised });
    const doc = newDoc();
    try {
      const randomPeer = doc.peerIdStr;
      doc.setPeerId(peerOf(bootstrapId));
      const lineageMap = doc.getMap(ROOT.lineage);
      lineageMap.set('schema', LINEAGE_SCHEMA);
      lineageMap.set('documentId', normalised.documentId);
      lineageMap.set('bootstrapId', bootstrapId);
      writeDocument(doc, undefined, normalised);
      doc.commit({ origin: ORIGIN.bootstrap, timestamp: 0 });
      const snapshot = doc.export({ mode: 'snapshot' });
      const combined = checkCombined(doc, snapshot.length);
      if (!combined.ok) throw new NoderaError('QUOTA_EXCEEDED', combined.message);
      doc.setPeerId((options.peerId ?? randomPeer) as bigint);
      const projection = readProjection(doc);
      return new LoroKernel(doc, { documentId: normalised.documentId, bootstrapId }, projection, {
        trackUndo: options.trackUndo ?? true,
        clock: options.now ?? systemClock,
        sizeEstimate: snapshot.length,
      });
    } catch (error) {
      doc.free();
      throw error;
    }
  }

  /** A new one-sheet document with a single root topic. */
  static createEmpty(options: CreateEmptyOptions): LoroKernel {
    const plain = DocumentKernel.createEmpty(
      options.documentId,
      options.title,
      options.sheetId,
      options.sheetTitle,
      options.rootNodeId,
      options.rootTitle,
      options.layout,
      options.now ? { now: options.now } : {},
    );
    return LoroKernel.fromPortable(plain.toPortable(), options.now ? { now: options.now } : {});
  }

  /** Opens a stored snapshot and the updates that were still waiting for their dependencies. */
  static fromSnapshot(snapshot: Uint8Array, options: FromSnapshotOptions = {}): LoroKernel {
    const blobs = [snapshot, ...(options.pendingUpdates ?? [])];
    for (const blob of blobs) {
      const check = checkBlob(blob);
      if (!check.ok) throw new NoderaError('UPDATE_INVALID', check.message);
    }
    const doc = newDoc(options.peerId);
    try {
      for (const blob of blobs) {
        try {
          doc.import(blob);
        } catch (error) {
          throw new NoderaError('UPDATE_INVALID', `无效 Loro 更新：${error instanceof Error ? error.message : String(error)}`);
        }
      }
      const size = blobs.reduce((sum, blob) => sum + blob.length, 0);
      const combined = checkCombined(doc, size);
      if (!combined.ok) throw new NoderaError('UPDATE_INVALID', combined.message);
      const lineage = readLineage(doc);
      if (!lineage) throw new NoderaError('FORMAT_INVALID', 'Loro 文档缺少有效共同历史标识');
      const projection = readProjection(doc);
      return new LoroKernel(doc, lineage, projection, {
        trackUndo: options.trackUndo ?? true,
        clock: systemClock,
        sizeEstimate: size,
        opened: blobs,
      });
    } catch (error) {
      doc.free();
      throw error;
    }
  }

  /** A copy with the same history and lineage, editing as another peer. */
  fork(options: ForkOptions = {}): LoroKernel {
    this.checkUsable();
    const doc = this.doc.fork();
    doc.setRecordTimestamp(false);
    if (options.peerId !== undefined) doc.setPeerId(options.peerId as bigint);
    for (const pending of this.exportPendingUpdates()) doc.import(pending);
    return new LoroKernel(doc, this.lineage, { document: this.projection.document, sheets: cloneIndexes(this.projection) }, {
      trackUndo: options.trackUndo ?? true,
      clock: this.clock,
      sizeEstimate: this.sizeEstimate,
    });
  }

  // ---------------------------------------------------------------- reading

  private get doc(): LoroDoc {
    return this.resources.doc;
  }

  get documentId(): string {
    this.checkUsable();
    return this.lineage.documentId;
  }
  get bootstrapId(): string {
    this.checkUsable();
    return this.lineage.bootstrapId;
  }
  get version(): number {
    this.checkUsable();
    return this.versionCounter;
  }
  /** This kernel's peer id as a decimal string. */
  get peerId(): string {
    this.checkUsable();
    return this.doc.peerIdStr;
  }

  getLineage(): Lineage {
    this.checkUsable();
    return { documentId: this.lineage.documentId, bootstrapId: this.lineage.bootstrapId };
  }

  validateLineage(lineage: unknown): boolean {
    this.checkUsable();
    return (
      isPlainObject(lineage) &&
      lineage.documentId === this.lineage.documentId &&
      lineage.bootstrapId === this.lineage.bootstrapId
    );
  }

  hasCommonHistory(other: LoroKernel | Lineage): boolean {
    this.checkUsable();
    const lineage = other instanceof LoroKernel ? other.getLineage() : other;
    return this.validateLineage(lineage);
  }

  /** A private copy of the current document. */
  toPortable(): Document {
    this.checkUsable();
    return cloneJson(this.projection.document as unknown as Parameters<typeof cloneJson>[0]) as unknown as Document;
  }

  /** The cached projection; callers must not modify it. */
  toPortableReadonly(): Document {
    this.checkUsable();
    return this.projection.document;
  }

  listSheets(): SheetSummary[] {
    this.checkUsable();
    return this.plain.listSheets();
  }

  getNode(sheetId: string, nodeId: string): KernelNode | undefined {
    this.checkUsable();
    return this.plain.getNode(sheetId, nodeId);
  }

  subscribe(listener: LoroKernelListener): () => void {
    this.checkUsable();
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  flushNotifications(): void {
    this.checkUsable();
    const events = this.queued;
    this.queued = [];
    for (const event of events) this.deliver(event);
  }

  // ---------------------------------------------------------------- writing

  apply(command: Command): LoroOutcome {
    return this.applyBatch([command]);
  }

  applyBatch(commands: readonly Command[], options: ApplyOptions = {}): LoroOutcome {
    this.checkUsable();
    const locked = this.checkDirectWrite();
    if (locked) return locked;
    return this.applyBatchInternal(commands, options);
  }

  /** Runs the commands on a throw-away fork: the outcome without any effect here. */
  preflight(commands: readonly Command[]): LoroOutcome {
    this.checkUsable();
    const copy = this.fork({ trackUndo: false });
    try {
      return copy.applyBatch(commands, { notify: false });
    } finally {
      copy.dispose();
    }
  }

  reconcilePortable(document: Document, options: ReconcileOptions = {}): LoroOutcome {
    this.checkUsable();
    const locked = this.checkDirectWrite();
    if (locked) return locked;
    return this.reconcileInternal(document, options);
  }

  applyPortableProjection(document: Document, options: ReconcileOptions = {}): LoroOutcome {
    return this.reconcilePortable(document, options);
  }

  importUpdates(bytes: Uint8Array, options: ImportOptions = {}): ImportOutcome {
    this.checkUsable();
    const locked = this.checkDirectWrite();
    if (locked) return locked;
    return this.importInternal(bytes, options);
  }

  // ---------------------------------------------------------------- exchange

  exportSnapshot(): Uint8Array {
    this.checkUsable();
    return this.doc.export({ mode: 'snapshot' });
  }

  exportUpdates(fromVersionVector?: Uint8Array): Uint8Array {
    this.checkUsable();
    if (!fromVersionVector) return this.doc.export({ mode: 'update' });
    const from = loro().VersionVector.decode(fromVersionVector);
    try {
      return this.doc.export({ mode: 'update', from });
    } finally {
      from.free();
    }
  }

  exportVersionVector(): Uint8Array {
    this.checkUsable();
    return this.doc.oplogVersion().encode();
  }

  exportPendingUpdates(): Uint8Array[] {
    this.checkUsable();
    return pendingOf(this.doc);
  }

  hasPendingUpdates(): boolean {
    return this.exportPendingUpdates().length > 0;
  }

  checkpoint(): Checkpoint {
    this.checkUsable();
    return this.checkpointInternal(undefined);
  }

  rollback(checkpoint: Checkpoint): void {
    this.checkUsable();
    if (this.lease) throw new NoderaError('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    this.rollbackInternal(checkpoint, undefined);
  }

  // ---------------------------------------------------------------- history

  canUndo(): boolean {
    this.checkUsable();
    return this.undoStack.length > 0 && (this.resources.undo?.canUndo() ?? false);
  }

  canRedo(): boolean {
    this.checkUsable();
    return this.redoStack.length > 0 && (this.resources.undo?.canRedo() ?? false);
  }

  undo(): LoroOutcome {
    this.checkUsable();
    const locked = this.checkDirectWrite();
    if (locked) return locked;
    return this.stepHistory(true);
  }

  redo(): LoroOutcome {
    this.checkUsable();
    const locked = this.checkDirectWrite();
    if (locked) return locked;
    return this.stepHistory(false);
  }

  /** Opens an undo group: the writes until `endUndoGroup` undo as one step. */
  beginUndoGroup(): LoroOutcome {
    this.checkUsable();
    const locked = this.checkDirectWrite();
    if (locked) return locked;
    return this.beginGroupInternal();
  }

  endUndoGroup(): void {
    this.checkUsable();
    this.endGroupInternal();
  }

  isUndoGroupOpen(): boolean {
    this.checkUsable();
    return this.groupOpen;
  }

  resetLocalHistory(): RollOverResult {
    this.checkUsable();
    return this.rollOver();
  }

  /** Rolls the history over when the journal has grown past its replay window. */
  rollReplayWindow(): RollOverResult {
    this.checkUsable();
    if (!this.journal.wantsRollAfterSave()) return { rolled: false };
    return this.rollOver();
  }

  // ---------------------------------------------------------------- ownership

  /** Reserves a save; the release function ends it and may roll the history over. */
  beginSave(): (error?: unknown) => SaveRelease {
    this.checkUsable();
    if (this.lease || this.leasesQueued > 0) throw new NoderaError('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    if (this.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    this.pendingSaves += 1;
    let settle!: (error: unknown) => void;
    const done = new Promise<unknown>((resolve) => {
      settle = resolve;
    });
    const entry = { done };
    this.saveQueue.push(entry);
    let released = false;
    return (error?: unknown): SaveRelease => {
      if (released) return { rolled: false, reason: 'not-needed' };
      released = true;
      this.pendingSaves -= 1;
      this.saveQueue = this.saveQueue.filter((item) => item !== entry);
      settle(error);
      if (this.disposed) return { rolled: false, reason: 'not-needed' };
      if (error !== undefined) return { rolled: false, reason: 'save-failed' };
      if (!this.journal.wantsRollAfterSave()) return { rolled: false, reason: 'not-needed' };
      return this.rollOver();
    };
  }

  hasActiveOwner(): boolean {
    this.checkUsable();
    return this.lease !== undefined;
  }

  waitForOwnerRelease(): Promise<void> {
    this.checkUsable();
    if (!this.lease) return Promise.resolve();
    return new Promise((resolve) => this.leaseWaiters.push(resolve));
  }

  acquireOwnerLease(): OwnerLease {
    this.checkUsable();
    if (this.pendingSaves > 0) throw new NoderaError('COMMAND_REJECTED', PENDING_SAVE_MESSAGE);
    if (this.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    if (this.lease) throw new NoderaError('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    return this.createLease();
  }

  /** Waits for every save reserved before the call, then takes the lease. */
  async acquireOwnerLeaseAfterSaves(signal?: AbortSignal): Promise<OwnerLease> {
    this.checkUsable();
    const before = this.saveQueue.map((item) => item.done);
    this.leasesQueued += 1;
    let onAbort: (() => void) | undefined;
    try {
      const aborted = new Promise<never>((_, reject) => {
        if (!signal) return;
        onAbort = () => reject(signal.reason ?? new DOMException('Aborted', 'AbortError'));
        if (signal.aborted) onAbort();
        else signal.addEventListener('abort', onAbort, { once: true });
      });
      // Settled or not, the abort promise must never surface as an unhandled rejection.
      aborted.catch(() => undefined);
      const results = await Promise.race([Promise.all(before), aborted]);
      const firstError = results.find((error) => error !== undefined);
      if (firstError !== undefined) throw firstError;
      while (this.lease) await Promise.race([this.waitForOwnerRelease(), aborted]);
      this.checkUsable();
    } finally {
      this.leasesQueued -= 1;
      if (signal && onAbort) signal.removeEventListener('abort', onAbort);
    }
    return this.acquireOwnerLease();
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    finalizer?.unregister(this.resources);
    freeResources(this.resources);
    this.listeners.clear();
    this.queued = [];
    for (const wake of this.leaseWaiters.splice(0)) wake();
  }

  // ================================================================ internals

  private checkUsable(): void {
    if (this.disposed) throw new Error(DISPOSED_MESSAGE);
    if (this.rollbackActive) throw new Error('Transaction rollback in progress');
    if (this.corrupted) throw this.corrupted;
  }

  private checkDirectWrite(): CommandFailure | undefined {
    if (this.lease) return failure('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    return undefined;
  }

  private installUndoManager(): void {
    if (!this.trackUndo) return;
    this.resources.undo = new (loro().UndoManager)(this.doc, {
      mergeInterval: 0,
      maxUndoSteps: LIMITS.operations,
      excludeOriginPrefixes: [ORIGIN.untracked, ORIGIN.visibility, ORIGIN.initialContent],
      onPush: () => ({ value: this.currentToken as Value, cursors: [] }),
    });
  }

  private onEvents(batch: LoroEventBatch): void {
    for (const event of batch.events) {
      const diff = event.diff;
      const captured: CapturedEvent = { target: event.target, path: event.path, kind: diff.type };
      if (diff.type === 'tree') captured.tree = diff.diff;
      else if (diff.type === 'map') {
        const keys = Object.keys(diff.updated);
        captured.keys = keys;
        captured.added = keys.flatMap((key) => {
          const value = diff.updated[key];
          return loro().isContainer(value) ? [(value as Container).id] : [];
        });
        captured.flagged = keys.filter((key) => diff.updated[key] === true);
      }
      this.captured.push(captured);
    }
  }

  private startCapture(): void {
    this.captured = [];
  }

  private get plain(): DocumentKernel {
    this.plainKernel ??= DocumentKernel.fromPortable(this.projection.document, { now: this.clock });
    return this.plainKernel;
  }

  private set plain(kernel: DocumentKernel) {
    this.plainKernel = kernel;
  }

  /** Re-reads what the captured events changed, patching the cache where it can. */
  private refreshFromEvents(before: Projection): void {
    const patched = patchProjection(this.doc, before, this.captured);
    if (patched) this.projection = patched;
    else this.refreshFull(undefined);
    this.plainKernel = undefined;
  }

  /** Runs `body` as the kernel's one active write. */
  private exclusive<T>(body: () => T): T {
    if (this.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    this.writeActive = true;
    try {
      return body();
    } finally {
      this.writeActive = false;
    }
  }

  private emit(event: LoroKernelEvent, notify: boolean): void {
    if (this.replaying) return;
    if (notify) this.deliver(event);
    else this.queued.push(event);
  }

  private deliver(event: LoroKernelEvent): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(event);
      } catch (error) {
        // A faulty listener must not undo an applied change nor starve the others.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }

  private commit(origin: string): void {
    this.doc.commit({ origin, timestamp: 0 });
  }

  /** The state before a write, to rebuild from when the write fails half-way. */
  private mark(): WriteMark {
    return { version: this.doc.oplogVersion(), deltas: this.deltas.length, journal: this.journal.length, pending: this.exportPendingUpdates() };
  }

  /** After a successful write: keep its delta so that the state can be rebuilt exactly. */
  private keepDelta(mark: WriteMark): void {
    try {
      this.deltas.push(this.doc.export({ mode: 'update', from: mark.version }));
    } finally {
      mark.version.free();
    }
  }

  /**
   * Puts the CRDT back to a marked state. Loro cannot discard committed operations, so the
   * document is rebuilt from the replay base: the journal is run again, which reproduces the
   * history byte for byte together with Loro's undo stack; should the replay differ, the kept
   * deltas are imported instead and local history is given up.
   */
  private restoreMark(mark: WriteMark): void {
    mark.version.free();
    if (this.replaying) throw new ReplayFailure('a replayed write failed');
    this.rollbackActive = true;
    let completed = false;
    try {
      const entries = this.journal.prefix(mark.journal);
      const kept = this.deltas.slice(0, mark.deltas);
      const version = this.versionCounter;
      if (this.replayJournal(entries, kept, mark.pending)) {
        this.journal.replace(entries);
      } else {
        const rebuilt = newDoc(this.doc.peerIdStr);
        rebuilt.importBatch([...this.replayBase, ...kept]);
        for (const blob of mark.pending) rebuilt.import(blob);
        this.swapDoc(rebuilt);
        this.deltas = kept;
        // Read again rather than keeping the old projection: a write may extend id indexes in place.
        this.refreshFull(undefined);
        this.plainKernel = undefined;
        this.clearLocalHistory();
      }
      this.versionCounter = version;
      completed = true;
    } catch (error) {
      this.corrupted = new Error(
        `Transaction rollback failed: rollback ${completed ? 'completed' : 'did not complete'}; local undo/redo history was lost (${String(error)})`,
      );
      throw this.corrupted;
    } finally {
      this.rollbackActive = false;
    }
  }

  /**
   * Rebuilds the document from the replay base by running `entries` again. A peer's writes are
   * deterministic, so the rebuilt history equals the first one and Loro's undo stack comes back
   * with it. Every replayed write must produce exactly the delta it first produced (`expected`),
   * since peers may hold those operations already, and the same updates must be left pending.
   * When that fails the kernel is left on the replayed document and the caller must replace it.
   */
  private replayJournal(entries: readonly JournalEntry[], expected: readonly Uint8Array[], pending: readonly Uint8Array[]): boolean {
    const saved = { queued: this.queued, writeActive: this.writeActive, sizeEstimate: this.sizeEstimate };
    this.queued = [];
    this.writeActive = false;
    this.rollbackActive = false;
    this.replaying = true;
    try {
      const doc = newDoc(this.doc.peerIdStr);
      doc.importBatch(this.replayBase);
      this.swapDoc(doc);
      this.deltas = [];
      this.undoStack = [];
      this.redoStack = [];
      this.groupOpen = false;
      this.journal.clear();
      this.plainKernel = undefined;
      this.refreshFull(undefined);
      for (const entry of entries) this.replayEntry(entry);
      return this.deltas.length === expected.length && this.deltas.every((delta, k) => bytesEqual(delta, expected[k]!)) && samePending(this.exportPendingUpdates(), pending);
    } catch {
      return false;
    } finally {
      this.replaying = false;
      this.rollbackActive = true;
      this.queued = saved.queued;
      this.writeActive = saved.writeActive;
      this.sizeEstimate = saved.sizeEstimate;
    }
  }

  private replayEntry(entry: JournalEntry): void {
    let outcome: { ok: boolean };
    switch (entry.kind) {
      case 'command': {
        const { commands, stamps } = entry.payload as { commands: Command[]; stamps: number[] };
        let next = 0;
        outcome = this.applyBatchInternal(commands, { now: () => stamps[next++] ?? this.clock(), notify: false });
        break;
      }
      case 'projection': {
        const { document } = entry.payload as { document: Document };
        outcome = this.reconcileInternal(document, { recordHistory: entry.undoable !== false, notify: false });
        break;
      }
      case 'import':
        outcome = this.importInternal(entry.payload as Uint8Array, { lineage: this.lineage, notify: false });
        break;
      case 'group-begin':
        outcome = this.beginGroupInternal();
        break;
      case 'group-end':
        this.endGroupInternal();
        outcome = { ok: true };
        break;
      case 'undo':
      case 'redo':
        outcome = this.stepHistory(entry.kind === 'undo');
        break;
    }
    if (!outcome.ok) throw new ReplayFailure(`journal entry ${entry.kind} did not replay`);
  }

  private swapDoc(doc: LoroDoc): void {
    const old = this.resources;
    finalizer?.unregister(old);
    old.unsubscribe?.();
    old.undo?.free();
    old.doc.free();
    this.resources = { doc, undo: undefined, unsubscribe: undefined };
    this.resources.unsubscribe = doc.subscribe((batch) => this.onEvents(batch));
    this.installUndoManager();
    finalizer?.register(this, this.resources, this.resources);
  }

  private clearLocalHistory(): boolean {
    const had = this.undoStack.length > 0 || this.redoStack.length > 0;
    this.undoStack = [];
    this.redoStack = [];
    this.journal.clear();
    this.groupOpen = false;
    this.epoch += 1;
    return had;
  }

  /** Room for a write of `payload`; an open group is closed first for writes outside history. */
  private reserveRoom(payload: unknown, undoable: boolean): CommandFailure | undefined {
    const slots = !undoable && this.groupOpen ? 3 : 2;
    if (!this.journal.fits(writeEntrySize(payload), slots)) return failure('HISTORY_CAPACITY', HISTORY_FULL);
    return undefined;
  }

  private checkLocalLimits(): CommandFailure | undefined {
    const local = checkBeforeLocalWrite(this.doc);
    if (!local.ok) return failure('QUOTA_EXCEEDED', local.message);
    if (this.sizeEstimate >= SIZE_CHECK_THRESHOLD) {
      const size = this.doc.export({ mode: 'snapshot' }).length;
      this.sizeEstimate = size;
      if (size > LIMITS.bytes) return failure('QUOTA_EXCEEDED', 'Loro 联合状态超过二进制大小上限');
    }
    return undefined;
  }

  private applyBatchInternal(commands: readonly Command[], options: ApplyOptions): LoroOutcome {
    if (!Array.isArray(commands)) return failure('COMMAND_REJECTED', '命令批次必须是列表');
    if (!isWellFormedText(commands)) return failure('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
    const copies = cloneJson(commands as unknown as Parameters<typeof cloneJson>[0]) as unknown as Command[];
    if (copies.length === 0) return { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
    return this.exclusive(() => {
      const limits = this.checkLocalLimits();
      if (limits) return limits;
      const stamps: number[] = [];
      const baseClock = options.now ?? this.clock;
      const clock: Clock = () => {
        const now = baseClock();
        stamps.push(typeof now === 'number' ? now : now.getTime());
        return now;
      };
      const before = this.projection;
      const result = this.plain.applyBatch(copies, { now: clock });
      if (!result.ok) return result;
      const outcome: LoroOutcome = {
        ok: true,
        appliedTo: 'loro',
        affectedNodeIds: result.affectedNodeIds,
        ...(result.focusNodeId === undefined ? {} : { focusNodeId: result.focusNodeId }),
      };
      const event = (): LoroKernelEvent => ({ type: 'applied', version: this.versionCounter, command: copies[copies.length - 1]!, outcome });
      if (!result.changed) {
        this.emit(event(), options.notify ?? true);
        return outcome;
      }
      const payload = { commands: copies, stamps };
      const room = this.reserveRoom(payload, this.trackUndo);
      if (room) {
        this.resyncPlain(before);
        return room;
      }
      const mark = this.mark();
      const token = this.nextToken++;
      this.startCapture();
      try {
        this.currentToken = this.groupOpen ? this.groupToken : token;
        this.writeCommands(copies, before, result.affectedNodeIds);
        this.afterWrite(token, copies, result.affectedNodeIds, payload, 'command');
      } catch (error) {
        return this.failWrite(error, mark);
      }
      this.keepDelta(mark);
      this.versionCounter += 1;
      this.sizeEstimate += Math.max(4096, writeEntrySize(payload));
      this.emit(event(), options.notify ?? true);
      return outcome;
    });
  }

  /** Puts the plain kernel back in step with the projection after a refused write. */
  private resyncPlain(projection: Projection): void {
    this.projection = projection;
    this.plainKernel = undefined;
  }

  private failWrite(error: unknown, mark: WriteMark): CommandFailure {
    this.restoreMark(mark);
    const code = error instanceof KernelFailure ? error.code : 'UPDATE_INVALID';
    return failure(code, COMMAND_NOT_COMMITTED);
  }

  /** Writes the plain kernel's new state into the CRDT and checks the projection against it. */
  private writeCommands(commands: Command[], before: Projection, affected: readonly string[]): void {
    const single = commands.length === 1 ? commands[0]! : undefined;
    const undoable = this.trackUndo;
    const origin = undoable ? ORIGIN.command : ORIGIN.untracked;
    if (single && NODE_FIELD_COMMANDS.has(single.type)) {
      const { sheetId, nodeId } = single as Command & { sheetId: string; nodeId: string };
      const treeId = before.sheets.get(sheetId)?.byBusiness.get(nodeId);
      const after = this.plain.getNode(sheetId, nodeId);
      if (treeId !== undefined && after) {
        this.writeNodeFields(sheetId, treeId, nodeId, portableNode(after), origin, before);
        return;
      }
    }
    if (single && DOCUMENT_FIELD_COMMANDS.has(single.type)) {
      this.writeDocumentFields(origin, before);
      return;
    }
    if (single && (single.type === 'node.createChild' || single.type === 'node.createSibling')) {
      if (this.writeLeaf(single, origin, before)) return;
    }
    if (single && single.type === 'node.move' && this.writeMove(single, origin, before)) return;
    if (single && single.type === 'node.delete' && this.writeDelete(single.sheetId, new Set(affected), origin, before)) return;
    this.writeWhole(before, this.plain.toPortable(), origin, 'events');
  }

  /**
   * The general writer: `next` written over `before`, then the projection checked against it,
   * from the write's events or (`full`) by reading everything back.
   */
  private writeWhole(before: Projection, next: Document, origin: string, check: 'events' | 'full'): void {
    const content: ContentWrite[] = [];
    writeDocument(this.doc, before, next, content);
    this.commit(origin);
    passWriteStage(this, 'after-structure');
    if (content.length > 0) {
      for (const fill of content) fill();
      this.commit(ORIGIN.initialContent);
    }
    passWriteStage(this, 'after-content');
    const checked = check === 'events' ? checkLocalWrite(this.doc, before, next, this.captured) : undefined;
    if (checked?.ok) this.projection = checked.projection;
    else if (checked?.mismatch) throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    else this.refreshFull(next);
    this.protectHidden(before);
  }

  /** Records what the write just hid, so that late contributions into it are noticed. */
  private protectHidden(before: Projection): void {
    // Content can only become hidden through a tree deletion or a sheet leaving the document.
    const hides = this.captured.some(
      (event) => event.tree?.some((item) => item.action === 'delete') || (event.path[0] === ROOT.sheets && event.keys?.some((key) => !event.flagged?.includes(key))),
    );
    if (hides && recordHiddenSubtrees(this.doc, before, this.projection)) this.commit(ORIGIN.visibility);
  }

  private updatedAtWrite(): void {
    const updatedAt = this.plain.updatedAt;
    const map = this.doc.getMap(ROOT.document);
    if (map.get('updatedAt') !== updatedAt) map.set('updatedAt', updatedAt);
  }

  private writeNodeFields(sheetId: string, treeId: TreeID, nodeId: string, after: Node, origin: string, before: Projection): void {
    const sheetIndex = before.document.sheets.findIndex((sheet) => sheet.id === sheetId);
    const sheet = before.document.sheets[sheetIndex]!;
    const position = this.positionIn(sheet.nodes, nodeId);
    const old = sheet.nodes[position]!;
    const tree = this.doc.getTree(entityContainer('tree', sheetId));
    const handle = tree.getNodeByID(treeId);
    if (!handle) throw new KernelFailure('UPDATE_INVALID', COMMAND_NOT_COMMITTED);
    writeRecord(handle.data, nodeData(after), nodeData(old));
    this.updatedAtWrite();
    this.commit(origin);
    passWriteStage(this, 'after-structure');
    // Check what the CRDT now holds against the plain kernel's result.
    const reread = nodeFromData(handle.data.toJSON() as Record<string, unknown>, old.children);
    if (!jsonEqual(reread, after) || this.doc.getMap(ROOT.document).get('updatedAt') !== this.plain.updatedAt) {
      throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    }
    const nodes = sheet.nodes.slice();
    nodes[position] = reread;
    const sheets = before.document.sheets.slice();
    sheets[sheetIndex] = { ...sheet, nodes };
    this.projection = {
      document: { ...before.document, updatedAt: this.plain.updatedAt, sheets },
      sheets: before.sheets,
    };
  }

  /** Where the last looked-up topic stood: typing stays in one topic, so this is usually right. */
  private positionHint = 0;

  /** Position of a topic in its sheet's pre-order list (a plain scan when the hint misses). */
  private positionIn(nodes: readonly Node[], nodeId: string): number {
    if (nodes[this.positionHint]?.id !== nodeId) this.positionHint = nodes.findIndex((node) => node.id === nodeId);
    return this.positionHint;
  }

  private writeDocumentFields(origin: string, before: Projection): void {
    const next = documentFieldsOf(this.plain.toPortable()) as Record<string, JsonValue>;
    writeRecord(this.doc.getMap(ROOT.document), next, documentFieldsOf(before.document));
    this.commit(origin);
    const reread = this.doc.getMap(ROOT.document).toJSON() as Record<string, unknown>;
    if (!jsonEqual(reread, next)) throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    this.projection = {
      document: { ...(next as unknown as Document), sheets: before.document.sheets, assets: before.document.assets },
      sheets: before.sheets,
    };
  }

  /** One new leaf: one tree node at the computed index, its content in a commit of its own. */
  private writeLeaf(command: Command, origin: string, before: Projection): boolean {
    const { sheetId } = command as { sheetId: string };
    const newId = (command as { newNodeId: string }).newNodeId;
    const created = this.plain.getNode(sheetId, newId);
    const index = before.sheets.get(sheetId);
    if (!created || created.parentId === null || !index) return false;
    const parentTree = index.byBusiness.get(created.parentId);
    const parent = this.plain.getNode(sheetId, created.parentId);
    if (parentTree === undefined || !parent) return false;
    const at = parent.children.indexOf(newId);
    const tree = this.doc.getTree(entityContainer('tree', sheetId));
    const node = tree.createNode(parentTree, at);
    this.updatedAtWrite();
    this.commit(origin);
    passWriteStage(this, 'after-structure');
    writeRecord(node.data, nodeData(portableNode(created)), {});
    this.commit(ORIGIN.initialContent);
    passWriteStage(this, 'after-content');
    const reread = nodeFromData(node.data.toJSON() as Record<string, unknown>, []);
    if (!jsonEqual(reread, portableNode(created)) || node.index() !== at || node.parent()?.id !== parentTree) {
      throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    }
    // The id index is extended in place: nothing can fail any more, and a rebuild after a failure
    // reads the whole projection again.
    index.byBusiness.set(newId, node.id);
    index.byTree.set(node.id, newId);
    const document = insertLeaf(before.document, sheetId, portableNode(parent), portableNode(created), this.topicTree(sheetId), this.plain.updatedAt);
    this.projection = { document, sheets: before.sheets };
    return true;
  }

  /** One moved branch: its top tree node moves (keeping its identity), nothing else is written. */
  private writeMove(command: Command & { type: 'node.move' }, origin: string, before: Projection): boolean {
    const { sheetId, nodeId } = command;
    const index = before.sheets.get(sheetId);
    const moved = this.plain.getNode(sheetId, nodeId);
    const sheet = before.document.sheets.find((candidate) => candidate.id === sheetId);
    const oldParentId = sheet?.nodes.find((node) => node.children.includes(nodeId))?.id;
    if (!index || !moved || moved.parentId === null || oldParentId === undefined) return false;
    const newParent = this.plain.getNode(sheetId, moved.parentId);
    const oldParent = this.plain.getNode(sheetId, oldParentId);
    const treeId = index.byBusiness.get(nodeId);
    const parentTree = index.byBusiness.get(moved.parentId);
    if (!newParent || !oldParent || treeId === undefined || parentTree === undefined) return false;
    const tree = this.doc.getTree(entityContainer('tree', sheetId));
    const handle = tree.getNodeByID(treeId);
    const parentHandle = tree.getNodeByID(parentTree);
    if (!handle || !parentHandle) return false;
    const at = newParent.children.indexOf(nodeId);
    const previous = newParent.children[at - 1];
    const next = newParent.children[at + 1];
    const handleOf = (id: string): LoroTreeNode | undefined => tree.getNodeByID(index.byBusiness.get(id)!);
    if (previous !== undefined) handle.moveAfter(handleOf(previous)!);
    else if (next !== undefined) handle.moveBefore(handleOf(next)!);
    else handle.move(parentHandle, 0);
    this.updatedAtWrite();
    this.commit(origin);
    passWriteStage(this, 'after-structure');
    if (handle.parent()?.id !== parentTree || handle.index() !== at) {
      throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    }
    const parents = oldParent.id === newParent.id ? [portableNode(newParent)] : [portableNode(oldParent), portableNode(newParent)];
    const document = moveBranch(before.document, sheetId, nodeId, parents, this.topicTree(sheetId), this.plain.updatedAt);
    this.projection = { document, sheets: before.sheets };
    return true;
  }

  /**
   * Removed branches: their top tree nodes deleted (descendants go with them) and the relations
   * that touched them dropped. Falls back to the general writer when the removal also changed the
   * sheet's own record (groups repaired) or reordered relations.
   */
  private writeDelete(sheetId: string, removed: ReadonlySet<string>, origin: string, before: Projection): boolean {
    const index = before.sheets.get(sheetId);
    const sheet = before.document.sheets.find((candidate) => candidate.id === sheetId);
    const header = this.plain.getSheetHeader(sheetId);
    if (!index || !sheet || !header) return false;
    const { nodes: _nodes, relations: oldRelations = [], ...oldFields } = sheet;
    const { relations: relations = [], ...newFields } = header;
    const kept = new Set(relations.map((relation) => relation.id));
    if (!jsonEqual(oldFields, newFields) || !jsonEqual(oldRelations.filter((relation) => kept.has(relation.id)), relations)) return false;
    const tops = new Map<string, string>();
    for (const node of sheet.nodes) {
      if (removed.has(node.id)) continue;
      for (const child of node.children) if (removed.has(child)) tops.set(child, node.id);
    }
    const parents = [...new Set(tops.values())].map((id) => this.plain.getNode(sheetId, id));
    const treeIds = [...tops.keys()].map((id) => index.byBusiness.get(id));
    if (tops.size === 0 || parents.some((parent) => !parent) || treeIds.some((id) => id === undefined)) return false;
    const tree = this.doc.getTree(entityContainer('tree', sheetId));
    for (const treeId of treeIds) tree.delete(treeId!);
    const dropped = oldRelations.filter((relation) => !kept.has(relation.id));
    if (dropped.length > 0) {
      const flags = this.doc.getMap(entityContainer('relations', sheetId));
      for (const relation of dropped) flags.delete(relation.id);
      reconcileList(this.doc.getMovableList(entityContainer('relation-order', sheetId)), relations.map((relation) => relation.id));
    }
    this.updatedAtWrite();
    this.commit(origin);
    passWriteStage(this, 'after-structure');
    if (treeIds.some((id) => !tree.isNodeDeleted(id!))) throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    const document = removeBranches(before.document, sheetId, removed, parents.map((parent) => portableNode(parent!)), relations, this.plain.updatedAt);
    this.projection = { document, sheets: before.sheets };
    // Protection reads the removed topics' tree nodes from the index, so they leave it afterwards.
    if (recordRemovedBranches(this.doc, sheet, index, removed, [...tops.keys()])) this.commit(ORIGIN.visibility);
    for (const id of removed) {
      const treeId = index.byBusiness.get(id);
      index.byBusiness.delete(id);
      if (treeId !== undefined) index.byTree.delete(treeId);
    }
    return true;
  }

  /** The tree after the write, as the plain kernel holds it. */
  private topicTree(sheetId: string): TopicTree {
    return {
      parentOf: (id) => this.plain.getNode(sheetId, id)?.parentId ?? null,
      childrenOf: (id) => this.plain.getNode(sheetId, id)?.children ?? [],
    };
  }

  /** Re-reads the whole projection and requires it to equal the plain kernel's document. */
  private refreshFull(expected: Document | undefined): void {
    const projection = readProjection(this.doc);
    if (expected && !jsonEqual(projection.document, expected)) {
      throw new KernelFailure('UPDATE_INVALID', '原生命令投影与语义校验结果不一致');
    }
    this.projection = projection;
  }

  /** After a committed local write: protection records, the undo entry and the journal. */
  private afterWrite(token: number, commands: Command[], affected: string[], payload: unknown, kind: 'command' | 'projection'): void {
    const entrySize = writeEntrySize(payload);
    if (this.trackUndo) {
      if (this.groupOpen) {
        const top = this.undoStack[this.undoStack.length - 1];
        if (top && top.token === this.groupToken) {
          top.commands.push(...commands);
          top.affected.push(...affected);
          absorbEvents(top, this.captured);
          top.version = this.doc.oplogVersion().encode();
        } else {
          this.pushUndo(newEntry(this.doc, this.groupToken, commands, affected, this.captured));
        }
      } else {
        this.pushUndo(newEntry(this.doc, token, commands, affected, this.captured));
      }
      this.redoStack = [];
    }
    this.journal.append({ kind, bytes: entrySize, slots: 2, payload });
  }

  private pushUndo(entry: UndoEntry): void {
    this.undoStack.push(entry);
    if (this.undoStack.length > UNDO_ENTRIES) this.undoStack.shift();
  }

  private reconcileInternal(document: Document, options: ReconcileOptions): LoroOutcome {
    if (!isWellFormedText(document)) return failure('FORMAT_INVALID', UNPAIRED_SURROGATE_MESSAGE);
    const checked = validateDocument(document);
    if (!checked.ok) return failure('FORMAT_INVALID', `公开文档校验失败：${checked.issues.length} 个问题`);
    if (checked.document.documentId !== this.lineage.documentId) {
      return failure('COMMAND_REJECTED', '投影文档 ID 与共同历史不一致');
    }
    return this.exclusive(() => {
      const limits = this.checkLocalLimits();
      if (limits) return limits;
      const next = DocumentKernel.fromPortable(checked.document).toPortable();
      const before = this.projection;
      const outcome: LoroOutcome = { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
      const command: Command = { type: 'document.rename', title: next.title };
      if (jsonEqual(next, before.document)) return outcome;
      const undoable = (options.recordHistory ?? true) && this.trackUndo;
      const payload = { document: next };
      const room = this.reserveRoom(payload, undoable);
      if (room) return room;
      if (!undoable && this.groupOpen) this.endGroupInternal();
      const mark = this.mark();
      const token = this.nextToken++;
      this.startCapture();
      try {
        this.currentToken = this.groupOpen ? this.groupToken : token;
        this.writeWhole(before, next, undoable ? ORIGIN.command : ORIGIN.untracked, 'full');
        this.plain = DocumentKernel.fromPortable(next, { now: this.clock });
        if (undoable) this.afterWrite(token, [command], [], payload, 'projection');
        else this.journal.append({ kind: 'projection', bytes: writeEntrySize(payload), slots: 2, payload, undoable: false });
      } catch (error) {
        return this.failWrite(error, mark);
      }
      this.keepDelta(mark);
      this.versionCounter += 1;
      this.sizeEstimate += Math.max(4096, writeEntrySize(payload));
      this.emit({ type: 'applied', version: this.versionCounter, command, outcome }, options.notify ?? true);
      return outcome;
    });
  }

  private beginGroupInternal(): LoroOutcome {
    if (this.groupOpen) return { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
    if (!this.journal.fits(GROUP_MARK_BYTES, 1)) return failure('HISTORY_CAPACITY', HISTORY_FULL);
    this.resources.undo?.groupStart();
    this.groupOpen = true;
    this.groupToken = this.nextToken++;
    this.journal.append({ kind: 'group-begin', bytes: GROUP_MARK_BYTES, slots: 1 });
    return { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
  }

  private endGroupInternal(): void {
    if (!this.groupOpen) return;
    this.resources.undo?.groupEnd();
    this.groupOpen = false;
    this.journal.append({ kind: 'group-end', bytes: GROUP_MARK_BYTES, slots: 1 });
  }

  // ---------------------------------------------------------------- import

  private importInternal(bytes: Uint8Array, options: ImportOptions): ImportOutcome {
    const refuse = (code: NoderaErrorCode, message: string): ImportOutcome => ({ ok: false, code, message });
    if (!(bytes instanceof Uint8Array)) return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}无效 Loro 更新：不是二进制数据`);
    if (options.lineage !== undefined && !this.validateLineage(options.lineage)) return refuse('VERSION_CONFLICT', LINEAGE_MISMATCH);
    return this.exclusive(() => {
      const check = checkBlob(bytes);
      if (!check.ok) return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}${check.message}`);
      if (check.mode === 'snapshot' && !this.hasPendingUpdates()) {
        const own = this.doc.export({ mode: 'snapshot' });
        if (own.length === bytes.length && own.every((byte, i) => byte === bytes[i])) return { ok: true, pending: false, applied: false };
      }
      // Decode in a scratch document to learn the blob's lineage before touching this one.
      const scratch = newDoc();
      let blobLineage: Lineage | undefined;
      try {
        scratch.import(bytes);
        blobLineage = readLineage(scratch);
      } catch (error) {
        return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}无效 Loro 更新：${error instanceof Error ? error.message : String(error)}`);
      } finally {
        scratch.free();
      }
      if (blobLineage && !this.validateLineage(blobLineage)) return refuse('VERSION_CONFLICT', '更新包含其他共同历史');
      if (!blobLineage && options.lineage === undefined) return refuse('VERSION_CONFLICT', '增量更新必须携带共同历史标识');
      const ours = this.doc.oplogVersion().toJSON();
      const allPeers = new Set<string>([...ours.keys(), ...check.peerIds]);
      if (allPeers.size > LIMITS.peers) return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}Loro 联合状态超过参与者上限`);
      if (options.rejectPending) {
        for (const [peer, start] of check.startVersion) {
          if ((ours.get(peer as PeerID) ?? 0) < start) return refuse('VERSION_CONFLICT', '更新缺少前置依赖');
        }
      }
      const pendingBefore = this.exportPendingUpdates();
      // Without a free slot no import can fit: refuse before touching the document.
      if (!this.journal.fits(0, 2)) return refuse('HISTORY_CAPACITY', `${IMPORT_PREFIX}${HISTORY_FULL}`);
      const before = this.projection;
      const versionBefore = this.doc.oplogVersion().encode();
      const countsBefore = [this.doc.opCount(), this.doc.changeCount()];
      const mark = this.mark();
      try {
        this.startCapture();
        this.doc.import(bytes);
        const lineageAfter = readLineage(this.doc);
        if (!lineageAfter || !this.validateLineage(lineageAfter)) throw new KernelFailure('VERSION_CONFLICT', '更新改变了文档共同历史');
        const pendingAfter = this.exportPendingUpdates();
        const versionAfter = this.doc.oplogVersion().encode();
        const unchanged =
          versionBefore.length === versionAfter.length &&
          versionBefore.every((b, i) => b === versionAfter[i]) &&
          jsonEqual(pendingBefore.map(hexOf), pendingAfter.map(hexOf)) &&
          countsBefore[0] === this.doc.opCount() &&
          countsBefore[1] === this.doc.changeCount();
        if (unchanged) {
          mark.version.free();
          return { ok: true, pending: pendingAfter.length > 0, applied: false };
        }
        if (options.rejectPending && pendingAfter.length > 0) throw new KernelFailure('VERSION_CONFLICT', '更新缺少前置依赖');
        const pendingBytes = pendingAfter.reduce((s, b) => s + b.length, 0);
        this.sizeEstimate += bytes.length;
        let measured: number | undefined;
        if (pendingAfter.length > 0 || this.sizeEstimate >= SIZE_CHECK_THRESHOLD) {
          measured = this.doc.export({ mode: 'snapshot' }).length + pendingBytes;
          this.sizeEstimate = measured;
        }
        const combined = checkCombined(this.doc, measured);
        if (!combined.ok) throw new KernelFailure('UPDATE_INVALID', combined.message);
        // The journal keeps what the import added, not the blob, which may repeat known changes.
        const delta = this.doc.export({ mode: 'update', from: mark.version });
        const entryBytes = delta.length + pendingBytes + 1024;
        if (!this.journal.fits(entryBytes, 2)) throw new KernelFailure('HISTORY_CAPACITY', HISTORY_FULL);
        const visible = !jsonEqual(versionBefore, versionAfter) && this.captured.length > 0;
        if (visible) this.refreshFromEvents(before);
        const late = hasLateContribution(this.doc, this.projection);
        if (late) throw new KernelFailure('RECOVERY_REQUIRED', LATE_CONTRIBUTION);
        this.journal.append({ kind: 'import', bytes: entryBytes, slots: 2, payload: bytes });
        this.deltas.push(delta);
        mark.version.free();
        const versionChanged = !(versionBefore.length === versionAfter.length && versionBefore.every((b, i) => b === versionAfter[i]));
        if (versionChanged) {
          this.versionCounter += 1;
          const outcome: LoroOutcome = { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
          this.emit(
            { type: 'applied', version: this.versionCounter, command: { type: 'document.rename', title: this.projection.document.title }, outcome },
            options.notify ?? true,
          );
        }
        return { ok: true, pending: pendingAfter.length > 0, applied: versionChanged };
      } catch (error) {
        this.restoreMark(mark);
        if (error instanceof KernelFailure) {
          if (error.code === 'VERSION_CONFLICT') return refuse('VERSION_CONFLICT', error.message);
          return refuse(error.code, `${IMPORT_PREFIX}${error.message}`);
        }
        const reason = error instanceof Error ? error.message : String(error);
        return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}${reason}`);
      }
    });
  }

  // ---------------------------------------------------------------- undo and redo

  private stepHistory(isUndo: boolean): LoroOutcome {
    const result = this.exclusive((): LoroOutcome => {
      this.endGroupInternal();
      const stack = isUndo ? this.undoStack : this.redoStack;
      const entry = stack[stack.length - 1];
      const manager = this.resources.undo;
      if (!entry || !manager || !(isUndo ? manager.canUndo() : manager.canRedo())) {
        return failure('COMMAND_REJECTED', NOTHING_TO_UNDO);
      }
      const conflict = laterContribution(this.doc, entry);
      if (conflict) return failure('VERSION_CONFLICT', conflict);
      const top = isUndo ? manager.topUndoValue() : manager.topRedoValue();
      if (top !== entry.token) return failure('COMMAND_REJECTED', '本地原生撤销分组不一致');
      const before = this.projection;
      const mark = this.mark();
      try {
        this.currentToken = entry.token;
        this.startCapture();
        while ((isUndo ? manager.topUndoValue() : manager.topRedoValue()) === entry.token) {
          if (!(isUndo ? manager.undo() : manager.redo())) break;
        }
        this.refreshFromEvents(before);
        const hid = recordHiddenSubtrees(this.doc, before, this.projection);
        if (rebaselineRecords(this.doc) || hid) this.commit(ORIGIN.visibility);
      } catch {
        this.restoreMark(mark);
        return failure('UPDATE_INVALID', UNDO_NOT_DONE);
      }
      this.keepDelta(mark);
      stack.pop();
      absorbEvents(entry, this.captured);
      entry.version = this.doc.oplogVersion().encode();
      (isUndo ? this.redoStack : this.undoStack).push(entry);
      this.journal.append({ kind: isUndo ? 'undo' : 'redo', bytes: GROUP_MARK_BYTES, slots: 1 });
      this.versionCounter += 1;
      const changed = this.changedTopics(before.document, this.projection.document, entry.affected);
      const outcome: LoroOutcome = { ok: true, appliedTo: 'loro', affectedNodeIds: changed };
      this.emit({ type: 'applied', version: this.versionCounter, command: entry.commands[entry.commands.length - 1]!, outcome }, true);
      return outcome;
    });
    if (result.ok && this.journal.wantsRollAfterUndo()) this.rollOver();
    return result;
  }

  private changedTopics(before: Document, after: Document, hint: string[]): string[] {
    const ids = new Set(hint);
    const index = (document: Document): Set<string> => new Set(document.sheets.flatMap((sheet) => sheet.nodes.map((node) => node.id)));
    const a = index(before);
    const b = index(after);
    for (const id of a) if (!b.has(id)) ids.add(id);
    for (const id of b) if (!a.has(id)) ids.add(id);
    return [...ids];
  }

  // ---------------------------------------------------------------- checkpoints and roll-over

  private checkpointInternal(lease: object | undefined): Checkpoint {
    const checkpoint: Checkpoint = Object.freeze({
      snapshot: this.doc.export({ mode: 'snapshot' }),
      versionVector: this.doc.oplogVersion().encode(),
      pendingUpdates: Object.freeze(this.exportPendingUpdates()),
      localVersion: this.versionCounter,
      hadLocalHistory: this.undoStack.length > 0 || this.redoStack.length > 0,
    });
    const journalLength = this.journal.length;
    this.checkpoints.set(checkpoint, { epoch: this.epoch, journalLength, lastEntry: this.journal.entryAt(journalLength - 1), deltas: this.deltas.length, lease });
    if (lease && this.lease) {
      this.lease.checkpoints.add(checkpoint);
      this.outstandingLeaseCheckpoints = this.lease.checkpoints.size;
    }
    return checkpoint;
  }

  private rollbackInternal(checkpoint: Checkpoint, lease: object | undefined): void {
    const record = this.checkpoints.get(checkpoint);
    const intact =
      record !== undefined &&
      record.epoch === this.epoch &&
      this.journal.length >= record.journalLength &&
      this.journal.entryAt(record.journalLength - 1) === record.lastEntry;
    if (!record || !intact) {
      throw new NoderaError('COMMAND_REJECTED', 'Invalid or obsolete rollback checkpoint');
    }
    if (this.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    const releaseCheckpoint = (): void => {
      if (lease && this.lease) {
        this.lease.checkpoints.delete(checkpoint);
        this.outstandingLeaseCheckpoints = this.lease.checkpoints.size;
      }
    };
    // Nothing happened since the checkpoint: keep the document and its local history as they are.
    if (this.journal.length === record.journalLength && bytesEqual(this.doc.oplogVersion().encode(), checkpoint.versionVector)) {
      releaseCheckpoint();
      return;
    }
    this.rollbackActive = true;
    let completed = false;
    try {
      const entries = this.journal.prefix(record.journalLength);
      if (this.replayJournal(entries, this.deltas.slice(0, record.deltas), checkpoint.pendingUpdates)) {
        // The replay also rebuilt local history up to the checkpoint.
        this.journal.replace(entries);
      } else {
        const doc = newDoc(this.doc.peerIdStr);
        doc.import(checkpoint.snapshot);
        for (const blob of checkpoint.pendingUpdates) doc.import(blob);
        const projection = readProjection(doc);
        this.swapDoc(doc);
        this.replayBase = [checkpoint.snapshot, ...checkpoint.pendingUpdates];
        this.deltas = [];
        this.projection = projection;
        this.plainKernel = undefined;
        this.clearLocalHistory();
      }
      completed = true;
      this.versionCounter = checkpoint.localVersion;
      releaseCheckpoint();
    } catch (error) {
      this.corrupted = new Error(
        `Transaction rollback failed: rollback ${completed ? 'completed' : 'did not complete'}; local undo/redo history ${completed ? 'was' : 'may have been'} lost (${String(error)})`,
      );
      throw this.corrupted;
    } finally {
      this.rollbackActive = false;
    }
  }

  /** Rebuilds the document from its own snapshot and empties local history. */
  private rollOver(): RollOverResult {
    if (this.outstandingLeaseCheckpoints > 0) return { rolled: false, reason: 'owner-checkpoint' };
    if (this.writeActive) return { rolled: false, reason: 'active-write' };
    if (this.groupOpen) return { rolled: false, reason: 'open-undo-group' };
    const snapshot = this.doc.export({ mode: 'snapshot' });
    const pending = this.exportPendingUpdates();
    const doc = newDoc(this.doc.peerIdStr);
    doc.import(snapshot);
    for (const blob of pending) doc.import(blob);
    const again = doc.export({ mode: 'snapshot' });
    if (again.length !== snapshot.length || !again.every((byte, i) => byte === snapshot[i])) {
      doc.free();
      throw new Error('History reset changed document state');
    }
    this.swapDoc(doc);
    this.replayBase = [snapshot, ...pending];
    this.deltas = [];
    const had = this.clearLocalHistory();
    return had ? { rolled: true, historyReset: 'local-undo-redo' } : { rolled: true };
  }

  // ---------------------------------------------------------------- leases

  private createLease(): OwnerLease {
    const token = {};
    const operations: LeaseOperations = {
      apply: (command: Command) => this.applyBatchInternal([command], {}),
      applyBatch: (commands: readonly Command[], options?: ApplyOptions) => this.applyBatchInternal(commands, options ?? {}),
      applyPortableProjection: (document: Document, options?: ReconcileOptions) => this.reconcileInternal(document, options ?? {}),
      reconcilePortable: (document: Document, options?: ReconcileOptions) => this.reconcileInternal(document, options ?? {}),
      importUpdates: (bytes: Uint8Array, options?: ImportOptions) => this.importInternal(bytes, options ?? {}),
      checkpoint: () => this.checkpointInternal(token),
      rollback: (checkpoint: Checkpoint) => this.rollbackInternal(checkpoint, token),
      undo: () => this.stepHistory(true),
      redo: () => this.stepHistory(false),
      beginUndoGroup: () => this.beginGroupInternal(),
      endUndoGroup: () => this.endGroupInternal(),
      resetLocalHistory: () => this.rollOver(),
      flushNotifications: () => this.flushNotifications(),
    };
    const object = createOwnerLease(operations, {
      isCurrent: () => this.lease?.token === token,
      checkUsable: () => this.checkUsable(),
      end: () => {
        this.lease = undefined;
        this.outstandingLeaseCheckpoints = 0;
        for (const wake of this.leaseWaiters.splice(0)) wake();
      },
    });
    this.lease = { token, object, checkpoints: new Set() };
    return object;
  }
}

function cloneIndexes(projection: Projection): Projection['sheets'] {
  const copy: Projection['sheets'] = new Map();
  for (const [sheetId, index] of projection.sheets) {
    copy.set(sheetId, { byBusiness: new Map(index.byBusiness), byTree: new Map(index.byTree) });
  }
  return copy;
}

function documentFieldsOf(document: Document): Record<string, unknown> {
  const { sheets: _sheets, assets: _assets, ...rest } = document;
  return rest;
}

