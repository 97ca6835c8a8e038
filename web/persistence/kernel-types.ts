// Results, events and options of the CRDT document kernel.

import type { Command, CommandFailure, Document, NoderaErrorCode, SheetLayout } from '../model/index';
import type { Lineage } from './projection';

export type { Lineage };

export interface LoroSuccess {
  ok: true;
  appliedTo: 'loro';
  affectedNodeIds: string[];
  focusNodeId?: string;
}

export type LoroOutcome = LoroSuccess | CommandFailure;

export interface ImportSuccess {
  ok: true;
  /** Whether updates wait for missing dependencies. */
  pending: boolean;
  /** Whether the visible state changed. */
  applied: boolean;
}

export type ImportOutcome = ImportSuccess | { ok: false; code: NoderaErrorCode; message: string };

export interface LoroKernelEvent {
  type: 'applied';
  version: number;
  command: Command;
  outcome: LoroSuccess;
}

export type LoroKernelListener = (event: LoroKernelEvent) => void;

export type Clock = () => Date | number;

export interface FromPortableOptions {
  peerId?: bigint | number | string;
  now?: Clock;
  trackUndo?: boolean;
}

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

export interface FromSnapshotOptions {
  pendingUpdates?: readonly Uint8Array[];
  peerId?: bigint | number | string;
  trackUndo?: boolean;
}

export interface ForkOptions {
  peerId?: bigint | number | string;
  trackUndo?: boolean;
}

export interface ApplyOptions {
  now?: Clock;
  notify?: boolean;
}

export interface ReconcileOptions {
  recordHistory?: boolean;
  notify?: boolean;
  /** Accepted for symmetry with commands; a reconciled document carries its own timestamps. */
  now?: Clock;
}

export interface ImportOptions {
  lineage?: Lineage;
  notify?: boolean;
  rejectPending?: boolean;
}

export interface Checkpoint {
  readonly snapshot: Uint8Array;
  readonly versionVector: Uint8Array;
  readonly pendingUpdates: readonly Uint8Array[];
  readonly localVersion: number;
  readonly hadLocalHistory: boolean;
}

export type HistoryResetReason = 'local-undo-redo';

export interface SaveRelease {
  rolled: boolean;
  reason?: 'owner-checkpoint' | 'active-write' | 'open-undo-group' | 'not-needed' | 'save-failed';
  historyReset?: HistoryResetReason;
}

export interface RollOverResult {
  rolled: boolean;
  reason?: 'owner-checkpoint' | 'active-write' | 'open-undo-group';
  historyReset?: HistoryResetReason;
}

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
