// Saving the editing kernel. The save reserves the kernel (no owner lease starts meanwhile). The
// common save is a fast path: the stored state is the one this window last committed, so the
// record is the kernel's delta since then, and the full snapshot is exported only when the
// window's checkpoint cadence asks for a checkpoint. Otherwise a fresh kernel is built from the
// kernel's state, the stored state is merged into it and saved, and what other windows wrote is
// brought into the editing kernel. Every successful save may roll the kernel's local history
// over, which keeps a long sitting within the history's room.

import type { SaveRelease } from './kernel-types';
import { LoroKernel } from './loro-kernel';
import type { NativeCapture, NativeSaveOptions } from './native-save';
import { appendCaptured, captureState, checkpointDue, isVersionConflict, mergeInto, saveNative } from './native-save';
import { matchesLineage } from './projection';
import type { CommittedState } from './projection-cache';
import type { RepositoryContext } from './repository-context';
import { withDocumentWrite } from './repository-context';
import { ENCODINGS } from './store/index';
import { versionVectorIncludes, versionVectorsEqual } from './version-vector';

/** Options of `saveKernel`. */
export interface KernelSaveOptions extends NativeSaveOptions {
  /** The topics the saved changes touched; cloud sync records them in its outbound ledger. */
  affectedNodeIds?: readonly string[];
  /** Whether the changes are to be sent to the cloud (false for changes that came from it). */
  enqueueForSync?: boolean;
  /** Told when the save rolled the kernel's local history over. */
  onHistoryRollover?: (report: SaveRelease) => void;
  /**
   * Appends nothing: only writes the checkpoint this window owes for what it saved, when the
   * kernel holds exactly that (the last step of a flush).
   */
  checkpointOnly?: boolean;
}

/**
 * The committed state a save can build on without reading the store back, for a kernel standing at
 * `versionVector` with `pendingCount` updates waiting; undefined when the save must merge the
 * stored state.
 */
function committedBase(
  context: RepositoryContext,
  kernel: LoroKernel,
  versionVector: Uint8Array,
  pendingCount: number,
  options: KernelSaveOptions,
): CommittedState | undefined {
  const documentId = kernel.documentId;
  const committed = context.projections.committedNative(documentId);
  if (!committed || committed.sequence <= 0 || context.writes.busy(documentId)) return undefined;
  if (pendingCount > 0) return undefined;
  if (options.expectedLocalSequence !== undefined && options.expectedLocalSequence !== committed.sequence) return undefined;
  if (!matchesLineage(kernel.getLineage(), committed.lineage)) return undefined;
  if (!versionVectorIncludes(versionVector, committed.versionVector)) return undefined;
  return committed;
}

/** Whether the kernel holds nothing the store lacks: the committed state is its own. */
function holdsNothingNew(context: RepositoryContext, kernel: LoroKernel, options: KernelSaveOptions): boolean {
  const versionVector = kernel.exportVersionVector();
  const base = committedBase(context, kernel, versionVector, kernel.hasPendingUpdates() ? 1 : 0, options);
  return base !== undefined && versionVectorsEqual(versionVector, base.versionVector);
}

/**
 * The fast path's record and the sequence it follows, prepared before the write lock: the
 * kernel's delta since the committed state, with its full snapshot only when a checkpoint is due.
 */
function prepareFastPath(context: RepositoryContext, kernel: LoroKernel, options: KernelSaveOptions): { sequence: number; capture: NativeCapture } | undefined {
  const committed = committedBase(context, kernel, kernel.exportVersionVector(), kernel.hasPendingUpdates() ? 1 : 0, options);
  if (!committed) return undefined;
  const withCheckpoint = checkpointDue(context, kernel.documentId, committed.sequence + 1, options);
  const capture = captureState(kernel, kernel.exportUpdates(committed.versionVector), ENCODINGS.update, committed.allowLegacyRebase, withCheckpoint);
  return { sequence: committed.sequence, capture };
}

/**
 * Saves the kernel's current state through a fresh kernel and brings what it merged into the
 * editing kernel. Runs under the write lock; the state is taken there, so it may include changes
 * made while the save waited for the lock (their own save then finds nothing new).
 */
async function saveThroughCheckpoint(context: RepositoryContext, kernel: LoroKernel, options: KernelSaveOptions): Promise<void> {
  const checkpoint = kernel.checkpoint();
  const fresh = LoroKernel.fromSnapshot(checkpoint.snapshot, { pendingUpdates: checkpoint.pendingUpdates, trackUndo: false });
  try {
    await saveNative(context, fresh, options);
    if (versionVectorsEqual(fresh.exportVersionVector(), checkpoint.versionVector)) return;
    // What the fresh kernel holds beyond the checkpoint is exactly what other windows wrote.
    mergeInto(kernel, fresh.exportUpdates(checkpoint.versionVector), true);
    for (const blob of fresh.exportPendingUpdates()) mergeInto(kernel, blob, true);
  } finally {
    fresh.dispose();
  }
}

async function saveReserved(context: RepositoryContext, kernel: LoroKernel, options: KernelSaveOptions): Promise<void> {
  const documentId = kernel.documentId;
  const fast = prepareFastPath(context, kernel, options);
  await withDocumentWrite(context, documentId, async () => {
    if (fast) {
      const { localCommitted } = await context.store.getWatermarks(documentId);
      if (localCommitted === fast.sequence) {
        try {
          await appendCaptured(context, fast.capture, localCommitted, options);
          return;
        } catch (error) {
          if (!isVersionConflict(error)) throw error;
        }
      }
      context.projections.drop(documentId);
    }
    await saveThroughCheckpoint(context, kernel, options);
  });
}

/**
 * Writes the checkpoint this window owes for the committed state, which the kernel holds exactly
 * (it holds nothing the store lacks); nothing when no append of this window lacks one.
 */
async function writeOwedCheckpoint(context: RepositoryContext, kernel: LoroKernel): Promise<void> {
  const documentId = kernel.documentId;
  const committed = context.projections.committedNative(documentId);
  if (!committed || !context.cadence.owes(documentId)) return;
  const snapshot = kernel.exportSnapshot();
  const projection = kernel.exportStoredProjection();
  const createdAt = kernel.toPortableReadonly().updatedAt;
  await withDocumentWrite(context, documentId, () =>
    context.health.track('documents', documentId, async () => {
      if (context.catalog.isDeleted(documentId)) return;
      const encoding = committed.allowLegacyRebase ? ENCODINGS.migrated : ENCODINGS.snapshot;
      await context.store.writeCheckpoint({ documentId, upToSequence: committed.sequence, snapshot, pendingUpdates: [], createdAt, encoding, projection });
      context.cadence.checkpointed(documentId, committed.sequence, Date.now());
    }),
  );
}

/**
 * Saves the editing kernel: waits for an owner lease to end, returns at once when the kernel holds
 * nothing the store lacks (as after taking in another window's writes), else reserves the save,
 * writes, and ends the reservation, which may roll the local history over (reported to
 * `onHistoryRollover`). A full checkpoint follows the append only when the cadence says it is due,
 * unless `checkpoint` is 'always'; `checkpointOnly` writes just the checkpoint owed.
 */
export async function saveKernel(context: RepositoryContext, kernel: LoroKernel, requested: KernelSaveOptions = {}): Promise<void> {
  const options: KernelSaveOptions = { ...requested, checkpoint: requested.checkpoint ?? 'when-due' };
  while (kernel.hasActiveOwner()) await kernel.waitForOwnerRelease();
  if (holdsNothingNew(context, kernel, options)) {
    if (options.checkpointOnly) await writeOwedCheckpoint(context, kernel);
    return;
  }
  if (options.checkpointOnly) return;
  const release = kernel.beginSave();
  let failure: { error: unknown } | undefined;
  try {
    await saveReserved(context, kernel, options);
  } catch (error) {
    failure = { error };
  }
  const report = release(failure ? (failure.error ?? new Error('save failed')) : undefined);
  if (failure) throw failure.error;
  if (report.rolled) options.onHistoryRollover?.(report);
}
