// Writing a kernel's state to the store as one record: choose the smallest record that brings the
// stored state up to the kernel (a delta when the stored state is known or merged), append it at
// the expected sequence, and follow it with a checkpoint of exactly the state appended (after
// every append, or for the editing kernel's saves when the window's cadence says it is due). A
// lost race with another window merges what it wrote and tries again, at most eight times.

import type { Document } from '../model/index';
import { NoderaError } from '../model/index';
import type { Lineage } from './kernel-types';
import type { LoroKernel } from './loro-kernel';
import { matchesLineage } from './projection';
import type { RepositoryContext } from './repository-context';
import type { LoadedDocument } from './store/index';
import type { StoredProjection } from './stored-projection';
import { ENCODINGS, loadStoredDocument } from './store/index';
import { versionVectorIncludes } from './version-vector';

/** How often a write is tried when other windows keep committing first. */
const ATTEMPTS = 8;
const DELETED_HERE = '文档已在本机删除';
const CHECKPOINT_FAILED = '检查点写入失败';
const LINEAGE_MISMATCH = '本机 Loro 因果世代不匹配，请重新打开最新文档';
const CHANGED_SINCE_PREPARED = '保存准备后本机文档已变化，请重新核对';
const KEEPS_WRITING = '另一窗口持续写入，请稍后重试';

/** Options of a native save. */
export interface NativeSaveOptions {
  /** The `localCommitted` the caller prepared against; a different one refuses the save. */
  expectedLocalSequence?: number;
  /** Lists the document as a built-in example (a stored copy of a sample). */
  isBuiltinExample?: boolean;
  /**
   * When a full checkpoint follows the append: after every append (the default), or only when the
   * window's checkpoint cadence says it is due (the editing kernel's saves).
   */
  checkpoint?: 'always' | 'when-due';
}

/**
 * A record to append and the state it leaves stored, read from one kernel state in one go, so that
 * the checkpoint and the remembered version are those of what the record completes.
 */
export interface NativeCapture {
  bytes: Uint8Array;
  encoding: string;
  /** The full snapshot of that state, when a checkpoint is to follow the append. */
  snapshot?: Uint8Array;
  /** The projection of that state to store beside the snapshot. */
  projection?: StoredProjection;
  versionVector: Uint8Array;
  pendingUpdates: Uint8Array[];
  /** The portable document of that state; shared, never to be modified. */
  document: Document;
  lineage: Lineage;
  allowLegacyRebase: boolean;
}

/** Whether the error is a lost race for the next sequence (or another version conflict). */
export function isVersionConflict(error: unknown): boolean {
  return error instanceof NoderaError && error.code === 'VERSION_CONFLICT';
}

/** Whether the append at `sequence` is to be followed by a full checkpoint. */
export function checkpointDue(context: RepositoryContext, documentId: string, sequence: number, options: NativeSaveOptions): boolean {
  return options.checkpoint !== 'when-due' || context.cadence.due(documentId, sequence, Date.now());
}

/**
 * The kernel's current state with the record `bytes` that brings the stored state up to it; with
 * its full snapshot only when `withCheckpoint` (exporting it costs as much as the document is large).
 */
export function captureState(kernel: LoroKernel, bytes: Uint8Array, encoding: string, allowLegacyRebase: boolean, withCheckpoint: boolean): NativeCapture {
  const capture: NativeCapture = {
    bytes,
    encoding,
    versionVector: kernel.exportVersionVector(),
    pendingUpdates: kernel.exportPendingUpdates(),
    document: kernel.toPortableReadonly(),
    lineage: kernel.getLineage(),
    allowLegacyRebase,
  };
  if (withCheckpoint) {
    capture.snapshot = encoding === ENCODINGS.snapshot || encoding === ENCODINGS.migrated ? bytes : kernel.exportSnapshot();
    capture.projection = kernel.exportStoredProjection();
  }
  return capture;
}

/** Imports `bytes` into the kernel as part of its own history, throwing the refusal. */
export function mergeInto(kernel: LoroKernel, bytes: Uint8Array, notify: boolean): void {
  const outcome = kernel.importUpdates(bytes, { lineage: kernel.getLineage(), notify });
  if (!outcome.ok) throw new NoderaError(outcome.code, outcome.message);
}

/**
 * Appends the capture at `expectedSequence`, then writes the checkpoint of the same state when the
 * capture carries one, lists the document, remembers the state as committed and announces the
 * write to the other windows. A checkpoint failure leaves the append in place (loading replays the
 * log) and is thrown once the library is up to date. A lost race counts as a failed write only
 * when `lastAttempt` says that it will not be retried.
 */
export async function appendCaptured(
  context: RepositoryContext,
  capture: NativeCapture,
  expectedSequence: number,
  options: NativeSaveOptions,
  lastAttempt = false,
): Promise<number> {
  const { store, catalog } = context;
  const { document, lineage } = capture;
  const documentId = lineage.documentId;
  return context.health.track(
    'documents',
    documentId,
    async () => {
      if (catalog.isDeleted(documentId)) throw new NoderaError('STORAGE_WRITE_FAILED', DELETED_HERE);
      const record = await store.appendUpdate(
        { documentId, bytes: capture.bytes, encoding: capture.encoding, pendingUpdates: capture.pendingUpdates, createdAt: document.updatedAt },
        document.assets.map((asset) => asset.id),
        expectedSequence,
      );
      let checkpointFailure: unknown;
      const { snapshot } = capture;
      if (snapshot) {
        try {
          await store.writeCheckpoint({
            documentId,
            upToSequence: record.sequence,
            snapshot,
            pendingUpdates: capture.pendingUpdates,
            createdAt: document.updatedAt,
            encoding: capture.allowLegacyRebase ? ENCODINGS.migrated : ENCODINGS.snapshot,
            projection: capture.projection,
          });
          context.cadence.checkpointed(documentId, record.sequence, Date.now());
        } catch (error) {
          checkpointFailure = error instanceof Error ? error : new NoderaError('STORAGE_WRITE_FAILED', CHECKPOINT_FAILED);
        }
      }
      if (checkpointFailure !== undefined || !snapshot) context.cadence.appended(documentId, record.sequence);
      if (catalog.isDeleted(documentId)) throw new NoderaError('STORAGE_WRITE_FAILED', DELETED_HERE);
      catalog.noteItem(documentId, options.isBuiltinExample);
      catalog.setEntry(document);
      context.projections.set(documentId, {
        document,
        ...(snapshot ? { snapshot } : {}),
        pendingUpdates: capture.pendingUpdates,
        committed: { sequence: record.sequence, versionVector: capture.versionVector, lineage, legacy: false, allowLegacyRebase: capture.allowLegacyRebase },
      });
      await catalog.persist(documentId);
      catalog.notify();
      context.updates.announce({ documentId, sequence: record.sequence });
      if (checkpointFailure !== undefined) throw checkpointFailure;
      return record.sequence;
    },
    lastAttempt ? undefined : isVersionConflict,
  );
}

function refuseForeignLineage(kernel: LoroKernel, lineage: Lineage): void {
  if (!matchesLineage(kernel.getLineage(), lineage)) throw new NoderaError('PROTOCOL_INCOMPATIBLE', LINEAGE_MISMATCH);
}

/**
 * Merges a loaded stored state into the kernel: what the kernel lacks of it, then its pending
 * updates. A stored state of another causal history is refused.
 */
export function mergeStored(kernel: LoroKernel, stored: LoadedDocument, notify: boolean): void {
  refuseForeignLineage(kernel, stored.kernel.getLineage());
  mergeInto(kernel, stored.kernel.exportUpdates(kernel.exportVersionVector()), notify);
  for (const blob of stored.kernel.exportPendingUpdates()) mergeInto(kernel, blob, notify);
}

/**
 * The record that brings the stored state at `localCommitted` up to the kernel. When the remembered
 * committed state is that one, the kernel's delta since it; otherwise the stored state is loaded
 * and merged into the kernel first (taking in what other windows wrote), and the record is the
 * delta since the stored version, a migration of a legacy document, or the first snapshot.
 */
async function captureForAppend(context: RepositoryContext, kernel: LoroKernel, localCommitted: number, withCheckpoint: boolean): Promise<NativeCapture> {
  const documentId = kernel.documentId;
  const committed = context.projections.committedNative(documentId);
  if (committed && committed.sequence === localCommitted) {
    refuseForeignLineage(kernel, committed.lineage);
    if (versionVectorIncludes(kernel.exportVersionVector(), committed.versionVector)) {
      return captureState(kernel, kernel.exportUpdates(committed.versionVector), ENCODINGS.update, committed.allowLegacyRebase, withCheckpoint);
    }
  }
  const stored = await loadStoredDocument(context.store, documentId);
  if (!stored) return captureState(kernel, kernel.exportSnapshot(), ENCODINGS.snapshot, false, withCheckpoint);
  try {
    mergeStored(kernel, stored, false);
    if (stored.legacy) return captureState(kernel, kernel.exportSnapshot(), ENCODINGS.migrated, true, withCheckpoint);
    return captureState(kernel, kernel.exportUpdates(stored.kernel.exportVersionVector()), ENCODINGS.update, stored.allowLegacyRebase, withCheckpoint);
  } finally {
    stored.kernel.dispose();
  }
}

/**
 * Saves the kernel's state, merging the stored state into it when needed. The caller holds the
 * document's write lock and owns the kernel, which no one else writes meanwhile.
 */
export async function saveNative(context: RepositoryContext, kernel: LoroKernel, options: NativeSaveOptions): Promise<number> {
  const documentId = kernel.documentId;
  for (let attempt = 1; ; attempt++) {
    const { localCommitted } = await context.store.getWatermarks(documentId);
    if (options.expectedLocalSequence !== undefined && options.expectedLocalSequence !== localCommitted) {
      throw new NoderaError('VERSION_CONFLICT', CHANGED_SINCE_PREPARED);
    }
    const withCheckpoint = checkpointDue(context, documentId, localCommitted + 1, options);
    const capture = await captureForAppend(context, kernel, localCommitted, withCheckpoint);
    try {
      return await appendCaptured(context, capture, localCommitted, options, attempt === ATTEMPTS);
    } catch (error) {
      if (!isVersionConflict(error)) throw error;
      context.projections.drop(documentId);
      if (attempt >= ATTEMPTS) throw new NoderaError('VERSION_CONFLICT', KEEPS_WRITING);
    }
  }
}
