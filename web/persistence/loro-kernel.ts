// The CRDT document kernel: the open document kept inside a Loro document. It offers the plain
// kernel's operations (commands, batches, the portable document) and adds what persistence and sync
// need: snapshots and updates, version vectors, a lineage, merging, checkpoints and local undo.
// This class is the kernel's surface; the state lives in its parts, which it wires and guards.

import type { Command, CommandFailure, Document, KernelNode, SheetSummary } from '../model/index';
import { DocumentKernel, NoderaError, cloneJson } from '../model/index';
import { Checkpoints } from './checkpoints';
import { entityContainer } from './container-names';
import { CrdtTarget } from './crdt-target';
import { KernelNotifier } from './kernel-notifier';
import { KernelRebuild } from './kernel-rebuild';
import { ACTIVE_WRITE_MESSAGE, LEASE_LOCKED_MESSAGE, PENDING_SAVE_MESSAGE, failure } from './kernel-failures';
import { KernelState } from './kernel-state';
import { bootstrapPortable, forkDocument, loadSnapshot } from './kernel-start';
import type { StartingDocument } from './kernel-start';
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
  LoroKernelListener,
  LoroOutcome,
  OwnerLease,
  ReconcileOptions,
  RollOverResult,
  SaveRelease,
} from './kernel-types';
import { LeaseQueue } from './lease-queue';
import { LocalWrites } from './local-writes';
import { loro, pendingUpdatesOf } from './loro-runtime';
import { matchesLineage } from './projection';
import { ReplayLog } from './replay-log';
import type { StoredProjection } from './stored-projection';
import { storedProjectionOf } from './stored-projection';
import { TargetWriter } from './target-writer';
import { UndoHistory } from './undo-history';
import { UpdateImport } from './update-import';

function systemClock(): number {
  return Date.now();
}

/** The open document in a Loro CRDT: commands, undo, exchange with peers, checkpoints and leases. */
export class LoroKernel {
  private readonly lineage: Lineage;
  private readonly clock: Clock;
  private readonly state: KernelState;
  private readonly target: CrdtTarget;
  private readonly history: UndoHistory;
  private readonly log: ReplayLog;
  private readonly notifier: KernelNotifier;
  private readonly checkpoints = new Checkpoints();
  private readonly leases = new LeaseQueue();
  private readonly rebuild: KernelRebuild;
  private readonly writes: LocalWrites;
  private readonly imports: UpdateImport;

  private constructor(start: StartingDocument, options: { trackUndo: boolean; clock: Clock }) {
    const { doc, lineage } = start;
    this.lineage = lineage;
    this.clock = options.clock;
    this.log = new ReplayLog(start.opened ?? [doc.export({ mode: 'snapshot' }), ...pendingUpdatesOf(doc)]);
    this.state = new KernelState(start.size);
    this.history = new UndoHistory(options.trackUndo);
    this.target = new CrdtTarget(doc, start.projection, options.clock, options.trackUndo ? this.history : undefined);
    this.notifier = new KernelNotifier(this.state);
    this.rebuild = new KernelRebuild(this.target, this.log, this.history, this.state, this.checkpoints);
    const writer = new TargetWriter(this.target, this);
    this.writes = new LocalWrites(this.target, writer, this.history, this.log, this.state, this.notifier, this.rebuild, lineage.documentId, options.clock);
    this.imports = new UpdateImport(this.target, this.log, this.state, this.notifier, this.rebuild, lineage);
    this.rebuild.replayThrough(this.writes, this.imports);
  }

  // ---------------------------------------------------------------- constructors

  /** Converts a portable document. The same document always yields the same initial history. */
  static fromPortable(document: unknown, options: FromPortableOptions = {}): LoroKernel {
    return new LoroKernel(bootstrapPortable(document, options.peerId), { trackUndo: options.trackUndo ?? true, clock: options.now ?? systemClock });
  }

  /** A new one-sheet document with a single root topic. */
  static createEmpty(options: CreateEmptyOptions): LoroKernel {
    const { documentId, title, sheetId, sheetTitle, rootNodeId, rootTitle, layout, now } = options;
    const plain = DocumentKernel.createEmpty(documentId, title, sheetId, sheetTitle, rootNodeId, rootTitle, layout, now ? { now } : {});
    return LoroKernel.fromPortable(plain.toPortable(), now ? { now } : {});
  }

  /** Opens a stored snapshot and the updates that were still waiting for their dependencies. */
  static fromSnapshot(snapshot: Uint8Array, options: FromSnapshotOptions = {}): LoroKernel {
    const start = loadSnapshot([snapshot, ...(options.pendingUpdates ?? [])], options.peerId, options.projection);
    return new LoroKernel(start, { trackUndo: options.trackUndo ?? true, clock: systemClock });
  }

  /** A copy with the same history and lineage, editing as another peer. */
  fork(options: ForkOptions = {}): LoroKernel {
    this.state.checkUsable();
    const start = forkDocument(this.target.doc, this.target.projection, this.lineage, this.state.sizeEstimate, options.peerId);
    return new LoroKernel(start, { trackUndo: options.trackUndo ?? true, clock: this.clock });
  }

  // ---------------------------------------------------------------- reading

  /** The document's id, fixed by its lineage. */
  get documentId(): string {
    this.state.checkUsable();
    return this.lineage.documentId;
  }
  /** The id of the bootstrap every copy of this document shares. */
  get bootstrapId(): string {
    this.state.checkUsable();
    return this.lineage.bootstrapId;
  }
  /** Counts this kernel's visible changes. */
  get version(): number {
    this.state.checkUsable();
    return this.state.version;
  }
  /** This kernel's peer id as a decimal string. */
  get peerId(): string {
    this.state.checkUsable();
    return this.target.doc.peerIdStr;
  }

  /** A copy of the document's lineage. */
  getLineage(): Lineage {
    this.state.checkUsable();
    return { documentId: this.lineage.documentId, bootstrapId: this.lineage.bootstrapId };
  }

  /** Whether `lineage` is this document's. */
  validateLineage(lineage: unknown): boolean {
    this.state.checkUsable();
    return matchesLineage(this.lineage, lineage);
  }

  /** Whether another kernel or lineage shares this document's history, so that they can merge. */
  hasCommonHistory(other: LoroKernel | Lineage): boolean {
    this.state.checkUsable();
    const lineage = other instanceof LoroKernel ? other.getLineage() : other;
    return this.validateLineage(lineage);
  }

  /** A private copy of the current document. */
  toPortable(): Document {
    this.state.checkUsable();
    return cloneJson(this.target.projection.document as unknown as Parameters<typeof cloneJson>[0]) as unknown as Document;
  }

  /** The cached projection; callers must not modify it. */
  toPortableReadonly(): Document {
    this.state.checkUsable();
    return this.target.projection.document;
  }

  /** The sheets in order, read from the projection (the plain kernel, built from it, lists the same). */
  listSheets(): SheetSummary[] {
    this.state.checkUsable();
    return this.target.projection.document.sheets.map((sheet) => ({ id: sheet.id, title: sheet.title, rootNodeId: sheet.rootNodeId }));
  }

  /** One topic with its parent, or undefined. */
  getNode(sheetId: string, nodeId: string): KernelNode | undefined {
    this.state.checkUsable();
    return this.target.plain.getNode(sheetId, nodeId);
  }

  /** Adds a listener for applied changes; the answer removes it. */
  subscribe(listener: LoroKernelListener): () => void {
    this.state.checkUsable();
    return this.notifier.subscribe(listener);
  }

  /** Delivers the events of writes made with `notify: false`. */
  flushNotifications(): void {
    this.state.checkUsable();
    this.notifier.flush();
  }

  // ---------------------------------------------------------------- writing

  /** Applies one command. */
  apply(command: Command): LoroOutcome {
    return this.applyBatch([command]);
  }

  /** Applies a batch completely or not at all. */
  applyBatch(commands: readonly Command[], options: ApplyOptions = {}): LoroOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.writes.applyBatch(commands, options);
  }

  /** Runs the commands on a throw-away fork: the outcome without any effect here. */
  preflight(commands: readonly Command[]): LoroOutcome {
    this.state.checkUsable();
    const copy = this.fork({ trackUndo: false });
    try {
      return copy.applyBatch(commands, { notify: false });
    } finally {
      copy.dispose();
    }
  }

  /** Writes a whole portable document over the current one. */
  reconcilePortable(document: Document, options: ReconcileOptions = {}): LoroOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.writes.reconcile(document, options);
  }

  /** The same as `reconcilePortable`. */
  applyPortableProjection(document: Document, options: ReconcileOptions = {}): LoroOutcome {
    return this.reconcilePortable(document, options);
  }

  /** Imports another peer's snapshot or updates. */
  importUpdates(bytes: Uint8Array, options: ImportOptions = {}): ImportOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.imports.import(bytes, options);
  }

  /** Imports several snapshots or updates in order as one write: checked one by one, merged, projected and validated once. */
  importBatch(blobs: readonly Uint8Array[], options: ImportOptions = {}): ImportOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.imports.importBatch(blobs, options);
  }

  // ---------------------------------------------------------------- exchange

  /** The whole state as a snapshot. */
  exportSnapshot(): Uint8Array {
    this.state.checkUsable();
    return this.target.doc.export({ mode: 'snapshot' });
  }

  /** Every update, or those after an encoded version vector. */
  exportUpdates(fromVersionVector?: Uint8Array): Uint8Array {
    this.state.checkUsable();
    const doc = this.target.doc;
    if (!fromVersionVector) return doc.export({ mode: 'update' });
    const from = loro().VersionVector.decode(fromVersionVector);
    try {
      return doc.export({ mode: 'update', from });
    } finally {
      from.free();
    }
  }

  /** The encoded version vector of everything this kernel holds. */
  exportVersionVector(): Uint8Array {
    this.state.checkUsable();
    return this.target.doc.oplogVersion().encode();
  }

  /**
   * Builds now what the first edit would otherwise wait for: the plain kernel, and what the engine
   * leaves encoded when it opens a stored snapshot until it is used (the history's changes, which
   * the limits before a write count, and each sheet's tree). For a page that has just drawn the
   * document and is idle.
   */
  prepareForEditing(): void {
    this.state.checkUsable();
    void this.target.plain;
    this.target.doc.changeCount();
    for (const [sheetId, index] of this.target.projection.sheets) {
      const anyNode = index.byTree.keys().next();
      if (!anyNode.done) this.target.doc.getTree(entityContainer('tree', sheetId)).has(anyNode.value);
    }
  }

  /** The projection with each topic's tree node, stamped with this version: stored beside a snapshot of this state, it spares its opening the projection read. */
  exportStoredProjection(): StoredProjection | undefined {
    this.state.checkUsable();
    return storedProjectionOf(this.target.projection, this.exportVersionVector());
  }

  /** The updates that still wait for their dependencies. */
  exportPendingUpdates(): Uint8Array[] {
    this.state.checkUsable();
    return this.target.pendingUpdates();
  }

  /** Whether updates wait for their dependencies. */
  hasPendingUpdates(): boolean {
    return this.exportPendingUpdates().length > 0;
  }

  /** A state to roll back to. */
  checkpoint(): Checkpoint {
    this.state.checkUsable();
    return this.takeCheckpoint(false);
  }

  /** Puts the document back to `checkpoint`, keeping local history when it can be rebuilt. */
  rollback(checkpoint: Checkpoint): void {
    this.state.checkUsable();
    if (this.leases.leased) throw new NoderaError('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    this.rebuild.rollback(checkpoint, false);
  }

  // ---------------------------------------------------------------- history

  /** Whether a local step can be undone. */
  canUndo(): boolean {
    this.state.checkUsable();
    return this.history.canUndo();
  }

  /** Whether an undone local step can be redone. */
  canRedo(): boolean {
    this.state.checkUsable();
    return this.history.canRedo();
  }

  /** Undoes the last local step. */
  undo(): LoroOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.writes.step(true);
  }

  /** Redoes the last undone local step. */
  redo(): LoroOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.writes.step(false);
  }

  /** Opens an undo group: the writes until `endUndoGroup` undo as one step. */
  beginUndoGroup(): LoroOutcome {
    this.state.checkUsable();
    return this.checkDirectWrite() ?? this.writes.beginGroup();
  }

  /** Closes the open undo group. */
  endUndoGroup(): void {
    this.state.checkUsable();
    this.writes.endGroup();
  }

  /** Whether an undo group is open. */
  isUndoGroupOpen(): boolean {
    this.state.checkUsable();
    return this.history.isGroupOpen;
  }

  /** Starts a new local history from the current state. */
  resetLocalHistory(): RollOverResult {
    this.state.checkUsable();
    return this.rebuild.rollOver();
  }

  /** Rolls the history over when the journal has grown past its replay window. */
  rollReplayWindow(): RollOverResult {
    this.state.checkUsable();
    if (!this.log.journal.wantsRollAfterSave()) return { rolled: false };
    return this.rebuild.rollOver();
  }

  // ---------------------------------------------------------------- ownership

  /** Reserves a save; the release function ends it and may roll the history over. */
  beginSave(): (error?: unknown) => SaveRelease {
    this.state.checkUsable();
    if (this.leases.blocksSaves) throw new NoderaError('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    if (this.state.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    const end = this.leases.reserveSave();
    return (error?: unknown): SaveRelease => {
      if (!end(error) || this.state.disposed) return { rolled: false, reason: 'not-needed' };
      if (error !== undefined) return { rolled: false, reason: 'save-failed' };
      if (!this.log.journal.wantsRollAfterSave()) return { rolled: false, reason: 'not-needed' };
      return this.rebuild.rollOver();
    };
  }

  /** Whether an owner lease is held. */
  hasActiveOwner(): boolean {
    this.state.checkUsable();
    return this.leases.leased;
  }

  /** Resolves when no owner lease is held. */
  waitForOwnerRelease(): Promise<void> {
    this.state.checkUsable();
    return this.leases.waitForRelease();
  }

  /** Takes the owner lease now, or throws when a save, a write or another lease is in the way. */
  acquireOwnerLease(): OwnerLease {
    this.state.checkUsable();
    if (this.leases.savePending) throw new NoderaError('COMMAND_REJECTED', PENDING_SAVE_MESSAGE);
    if (this.state.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    if (this.leases.leased) throw new NoderaError('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    return this.grantLease();
  }

  /** Waits for every save reserved before the call, then takes the lease. */
  async acquireOwnerLeaseAfterSaves(signal?: AbortSignal): Promise<OwnerLease> {
    this.state.checkUsable();
    await this.leases.waitForTurn(signal, () => this.state.checkUsable());
    return this.acquireOwnerLease();
  }

  /** Frees the Loro document; every later call throws. */
  dispose(): void {
    if (this.state.disposed) return;
    this.state.disposed = true;
    this.target.free();
    this.notifier.clear();
    this.leases.wakeAll();
  }

  // ================================================================ internals

  private checkDirectWrite(): CommandFailure | undefined {
    if (this.leases.leased) return failure('COMMAND_REJECTED', LEASE_LOCKED_MESSAGE);
    return undefined;
  }

  private takeCheckpoint(leased: boolean): Checkpoint {
    return this.checkpoints.take(this.target.doc, this.log, this.state.version, this.history.hasEntries, leased);
  }

  private grantLease(): OwnerLease {
    const writes = this.writes;
    const rebuild = this.rebuild;
    return this.leases.grant(
      {
        apply: (command: Command) => writes.applyBatch([command], {}),
        applyBatch: (commands: readonly Command[], options?: ApplyOptions) => writes.applyBatch(commands, options ?? {}),
        applyPortableProjection: (document: Document, options?: ReconcileOptions) => writes.reconcile(document, options ?? {}),
        reconcilePortable: (document: Document, options?: ReconcileOptions) => writes.reconcile(document, options ?? {}),
        importUpdates: (bytes: Uint8Array, options?: ImportOptions) => this.imports.import(bytes, options ?? {}),
        checkpoint: () => this.takeCheckpoint(true),
        rollback: (checkpoint: Checkpoint) => rebuild.rollback(checkpoint, true),
        undo: () => writes.step(true),
        redo: () => writes.step(false),
        beginUndoGroup: () => writes.beginGroup(),
        endUndoGroup: () => writes.endGroup(),
        resetLocalHistory: () => rebuild.rollOver(),
        flushNotifications: () => this.notifier.flush(),
      },
      () => this.state.checkUsable(),
      () => this.checkpoints.endLease(),
    );
  }
}
