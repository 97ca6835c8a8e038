// Clearing the local undo and redo history once it is full, without risking an edit: everything is
// saved first, the editing kernel is held against other writes, and only when what is stored is
// exactly what the kernel holds is its local history started afresh. The document does not change.

import { blobListsEqual, bytesEqual } from './bytes-equal';
import { canonicalHash } from './canonical-hash';
import type { DocumentRepository } from './document-repository';
import type { LoroKernel } from './loro-kernel';

/** What the reset needs of the open document's saves (its persist queue). */
export interface HistoryResetSaves {
  flushPersist(): Promise<void>;
  hasLocalWriteFailed(): boolean;
  isLocalWritePending(): boolean;
}

/** The outcome of a reset, with the message to show. */
export type HistoryResetOutcome = { ok: boolean; message: string };

const DONE = '已清空本机撤销与重做历史；请检查保存与同步状态，再重新执行刚才的操作。';
const NO_REPOSITORY = '无法确认本机保存，请先导出备份';
const NOT_SAVED = '本机保存未完成，撤销历史未清空';
const UNVERIFIED = '无法核验本机保存，撤销历史未清空';

/** Saves everything, checks that the store holds exactly the kernel's state, then clears the kernel's local history. */
export async function resetLocalHistoryAfterSave(
  kernel: LoroKernel,
  saves: HistoryResetSaves,
  repository: Pick<DocumentRepository, 'exportLoroState'> | null,
): Promise<HistoryResetOutcome> {
  if (!repository) return { ok: false, message: NO_REPOSITORY };
  await saves.flushPersist();
  if (saves.hasLocalWriteFailed() || saves.isLocalWritePending()) return { ok: false, message: NOT_SAVED };
  const lease = await kernel.acquireOwnerLeaseAfterSaves();
  try {
    const persisted = await repository.exportLoroState(kernel.documentId).catch(() => null);
    const same =
      persisted !== null &&
      bytesEqual(persisted.versionVector, kernel.exportVersionVector()) &&
      blobListsEqual(persisted.pendingUpdates, kernel.exportPendingUpdates()) &&
      canonicalHash(persisted.document) === canonicalHash(kernel.toPortableReadonly());
    if (!same) return { ok: false, message: UNVERIFIED };
    lease.resetLocalHistory();
    return { ok: true, message: DONE };
  } finally {
    lease.release();
  }
}
