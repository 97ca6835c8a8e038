// Results, events and options of the CRDT document kernel.

import type { Command, CommandFailure, Document, NoderaErrorCode, SheetLayout } from '../model/index';
import type { Lineage } from './projection';
import type { StoredProjection } from './stored-projection';

/** A document's common history: its id and the id of the bootstrap every copy shares. */
export type { Lineage };

/** A write that went through. */
export interface LoroSuccess {
  ok: true;
  appliedTo: 'loro';
  affectedNodeIds: string[];
  focusNodeId?: string;
}

/** What a write answers. */
export type LoroOutcome = LoroSuccess | CommandFailure;

/** An import that went through (or changed nothing). */
export interface ImportSuccess {
  ok: true;
  /** Whether updates wait for missing dependencies. */
  pending: boolean;
  /** Whether the visible state changed. */
  applied: boolean;
}

/** What an import answers. */
export type ImportOutcome = ImportSuccess | { ok: false; code: NoderaErrorCode; message: string };

/** Sent to listeners after each write that went through. */
export interface LoroKernelEvent {
  type: 'applied';
  version: number;
  command: Command;
  outcome: LoroSuccess;
}

/** A kernel's change listener. */
export type LoroKernelListener = (event: LoroKernelEvent) => void;

/** The time source of timestamps the kernel writes. */
export type Clock = () => Date | number;

/** Options for converting a portable document. */
export interface FromPortableOptions {
  peerId?: bigint | number | string;
  now?: Clock;
  trackUndo?: boolean;
}

/** What a new one-sheet document is made of. */
export interface CreateEmptyOptions {
  documentId: string;
  title: string;
  sheetId: string;
  sheetTitle: string;
  rootNodeId: string;
  rootTitle: string;
  layout?: SheetLayout;
  now?: Clock;
}

/** Options for opening a stored snapshot. */
export interface FromSnapshotOptions {
  pendingUpdates?: readonly Uint8Array[];
  peerId?: bigint | number | string;
  trackUndo?: boolean;
  /** The projection stored beside the snapshot: used instead of reading the CRDT back when it is of exactly the loaded version. */
  projection?: StoredProjection;
}

/** Options for a fork. */
export interface ForkOptions {
  peerId?: bigint | number | string;
  trackUndo?: boolean;
}

/** Options for applying commands: the clock, and whether listeners hear at once. */
export interface ApplyOptions {
  now?: Clock;
  notify?: boolean;
}

/** Options for writing a whole portable document. */
export interface ReconcileOptions {
  recordHistory?: boolean;
  notify?: boolean;
  /** Accepted for symmetry with commands; a reconciled document carries its own timestamps. */
  now?: Clock;
}

/** Options for an import: the expected lineage, notification, and refusing pending updates. */
export interface ImportOptions {
  lineage?: Lineage;
  notify?: boolean;
  rejectPending?: boolean;
}

/** A state a kernel can roll back to. */
export interface Checkpoint {
  readonly snapshot: Uint8Array;
  readonly versionVector: Uint8Array;
  readonly pendingUpdates: readonly Uint8Array[];
  readonly localVersion: number;
  readonly hadLocalHistory: boolean;
}

/** What a roll-over gave up. */
export type HistoryResetReason = 'local-undo-redo';

/** What ending a save did to local history. */
export interface SaveRelease {
  rolled: boolean;
  reason?: 'owner-checkpoint' | 'active-write' | 'open-undo-group' | 'not-needed' | 'save-failed';
  historyReset?: HistoryResetReason;
}

/** Whether local history rolled over, or why not. */
export interface RollOverResult {
  rolled: boolean;
  reason?: 'owner-checkpoint' | 'active-write' | 'open-undo-group';
  historyReset?: HistoryResetReason;
}

/** Exclusive use of a kernel: only these methods write while it is held. */
export interface OwnerLease {
  apply(command: Command): LoroOutcome;
  applyBatch(commands: readonly Command[], options?: ApplyOptions): LoroOutcome;
  applyPortableProjection(document: Document, options?: ReconcileOptions): LoroOutcome;
  reconcilePortable(document: Document, options?: ReconcileOptions): LoroOutcome;
  importUpdates(bytes: Uint8Array, options?: ImportOptions): ImportOutcome;
  checkpoint(): Checkpoint;
  rollback(checkpoint: Checkpoint): void;
  undo(): LoroOutcome;
  redo(): LoroOutcome;
  beginUndoGroup(): LoroOutcome;
  endUndoGroup(): void;
  resetLocalHistory(): RollOverResult;
  flushNotifications(): void;
  invalidate(error: unknown): void;
  release(): void;
}
