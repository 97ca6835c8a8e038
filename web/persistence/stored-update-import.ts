// Taking what other windows committed into this window's editing kernel, without writing it again.
// The records after the sequence this window last knew are imported in order. When the kernel held
// nothing unsaved, it then holds exactly the stored state, which is remembered as committed: the
// save its change notice schedules finds nothing to write. When the records cannot be replayed one
// by one (a migration, a new causal base, updates waiting for dependencies) or this window knows
// no committed state, the whole stored state is merged in, as the slow path of a save does.

import type { RollOverResult } from './kernel-types';
import type { LoroKernel } from './loro-kernel';
import { mergeInto, mergeStored } from './native-save';
import { matchesLineage } from './projection';
import type { RepositoryContext } from './repository-context';
import { withDocumentWrite } from './repository-context';
import type { UpdateRecord } from './store/index';
import { ENCODINGS, isLegacyPayload, loadStoredDocument } from './store/index';
import { versionVectorIncludes, versionVectorsEqual } from './version-vector';

const NOTHING: RollOverResult = { rolled: false };

/** Whether the record is a CRDT delta (or snapshot) that imports on its own. */
function importsAlone(record: UpdateRecord): boolean {
  const native = record.encoding === ENCODINGS.update || record.encoding === ENCODINGS.snapshot;
  return native && !isLegacyPayload(record.encoding, record.bytes) && (record.pendingUpdates?.length ?? 0) === 0;
}

/** Merges the whole stored state at `sequence` into the kernel; remembers it when the kernel held nothing else. */
async function mergeWholeState(context: RepositoryContext, kernel: LoroKernel, sequence: number): Promise<void> {
  const stored = await loadStoredDocument(context.store, kernel.documentId);
  if (!stored) return;
  try {
    const caughtUp = versionVectorIncludes(stored.kernel.exportVersionVector(), kernel.exportVersionVector());
    mergeStored(kernel, stored, true);
    if (caughtUp && !stored.legacy && !kernel.hasPendingUpdates()) context.projections.rememberKernel(kernel, sequence, stored.allowLegacyRebase);
  } finally {
    stored.kernel.dispose();
  }
}

/**
 * Imports into the editing kernel what was committed after the state this window knows, holding
 * the document's write lock; `announced`, the sequence another window announced, skips the work
 * when this window already knows that far. Answers whether the kernel's history rolled over to
 * make room (the imports count against it).
 */
export async function importStoredUpdates(context: RepositoryContext, kernel: LoroKernel, announced?: number): Promise<RollOverResult> {
  const documentId = kernel.documentId;
  const known = context.projections.committedNative(documentId);
  if (known && announced !== undefined && known.sequence >= announced) return NOTHING;
  return withDocumentWrite(context, documentId, async () => {
    if (context.catalog.isDeleted(documentId)) return NOTHING;
    const { localCommitted } = await context.store.getWatermarks(documentId);
    const committed = context.projections.committedNative(documentId);
    if (committed && committed.sequence >= localCommitted) return NOTHING;
    const usable =
      committed !== undefined &&
      matchesLineage(kernel.getLineage(), committed.lineage) &&
      versionVectorIncludes(kernel.exportVersionVector(), committed.versionVector);
    const records = usable ? await context.store.listUpdatesAfter(documentId, committed.sequence) : [];
    const last = records.at(-1);
    if (usable && last && records.every(importsAlone)) {
      const caughtUp = versionVectorsEqual(kernel.exportVersionVector(), committed.versionVector);
      for (const record of records) mergeInto(kernel, record.bytes, true);
      if (caughtUp) context.projections.rememberKernel(kernel, last.sequence, committed.allowLegacyRebase);
    } else {
      await mergeWholeState(context, kernel, localCommitted);
    }
    return kernel.rollReplayWindow();
  });
}
