// Loading a stored document into a kernel: start from the checkpoint, replay the log after it, and
// fall back to the whole log when the checkpoint cannot be used.

import { NoderaError } from '../../model/index';
import { LoroKernel } from '../loro-kernel';
import { loadLoro } from '../loro-runtime';
import type { DocumentStore } from './document-store';
import { ENCODINGS, isLegacyPayload } from './payload-encoding';
import type { CheckpointRecord, UpdateRecord } from './store-records';

const JSON_AFTER_MIGRATION = '旧版本在 Loro 迁移后写入了 JSON。原始日志已保留，请在新版中恢复副本后整合。';
const IDENTITY_MISMATCH = '本地 Loro 文档身份与目录不一致';

/** A loaded document: its kernel, whether its state is still the legacy JSON form, and whether it may be rebased as a migration. */
export interface LoadedDocument {
  kernel: LoroKernel;
  /** The state comes from legacy JSON with no CRDT record after it. */
  legacy: boolean;
  /** The document was migrated from JSON and not yet bound to a new causal base. */
  allowLegacyRebase: boolean;
}

const decoder = new TextDecoder();

function kernelFromJson(bytes: Uint8Array): LoroKernel {
  let document: unknown;
  try {
    document = JSON.parse(decoder.decode(bytes));
  } catch (error) {
    throw new NoderaError('FORMAT_INVALID', error instanceof Error ? error.message : String(error));
  }
  return LoroKernel.fromPortable(document);
}

/**
 * The state being rebuilt; it owns its kernel until the replay succeeds. The blobs of consecutive
 * records that import into the current kernel are gathered and imported as one batch (merged,
 * projected and validated once) before anything else happens to the kernel.
 */
class Replay {
  kernel: LoroKernel | undefined;
  legacy = false;
  allowLegacyRebase = false;
  private batch: Uint8Array[] = [];

  /** Imports the gathered blobs into the kernel. */
  flush(): void {
    const kernel = this.kernel;
    const blobs = this.batch;
    if (!kernel || blobs.length === 0) return;
    this.batch = [];
    const outcome = kernel.importBatch(blobs, { lineage: kernel.getLineage(), notify: false });
    if (!outcome.ok) throw new NoderaError(outcome.code, outcome.message);
    // A long log would otherwise fill the kernel's import journal.
    kernel.rollReplayWindow();
  }

  private replace(kernel: LoroKernel): void {
    this.kernel?.dispose();
    this.kernel = kernel;
  }

  /**
   * Starts from the checkpoint, with the projection stored beside its snapshot when there is one
   * (the records after it are imported as into any open kernel, which brings the projection along).
   */
  start(checkpoint: CheckpointRecord): void {
    if (isLegacyPayload(checkpoint.encoding, checkpoint.snapshot)) {
      this.replace(kernelFromJson(checkpoint.snapshot));
      this.legacy = true;
      this.allowLegacyRebase = true;
      return;
    }
    this.replace(LoroKernel.fromSnapshot(checkpoint.snapshot, { pendingUpdates: checkpoint.pendingUpdates, projection: checkpoint.projection }));
    this.allowLegacyRebase = checkpoint.encoding === ENCODINGS.migrated;
  }

  apply(record: UpdateRecord): void {
    const pending = record.pendingUpdates ?? [];
    if (this.kernel && record.encoding !== ENCODINGS.reset && !isLegacyPayload(record.encoding, record.bytes)) {
      this.batch.push(record.bytes, ...pending);
      this.legacy = false;
      if (record.encoding === ENCODINGS.migrated) this.allowLegacyRebase = true;
      return;
    }
    // Records that replace the state (or refuse to) see the records before them imported.
    this.flush();
    if (isLegacyPayload(record.encoding, record.bytes)) {
      if (this.kernel && !this.legacy) throw new NoderaError('FORMAT_VERSION_UNSUPPORTED', JSON_AFTER_MIGRATION);
      this.replace(kernelFromJson(record.bytes));
      this.legacy = true;
      this.allowLegacyRebase = true;
      return;
    }
    this.replace(LoroKernel.fromSnapshot(record.bytes, { pendingUpdates: pending }));
    this.legacy = false;
    if (record.encoding === ENCODINGS.reset) this.allowLegacyRebase = false;
    else if (record.encoding === ENCODINGS.migrated) this.allowLegacyRebase = true;
  }

  dispose(): void {
    this.kernel?.dispose();
    this.kernel = undefined;
  }
}

function replay(checkpoint: CheckpointRecord | undefined, updates: readonly UpdateRecord[]): LoadedDocument | undefined {
  const state = new Replay();
  try {
    if (checkpoint) state.start(checkpoint);
    for (const record of updates) state.apply(record);
    state.flush();
  } catch (error) {
    state.dispose();
    throw error;
  }
  return state.kernel && { kernel: state.kernel, legacy: state.legacy, allowLegacyRebase: state.allowLegacyRebase };
}

/**
 * Loads a document from any store: null when nothing is stored for it. A checkpoint that fails to
 * load or replay is bypassed when the log still reaches it; the loaded document must carry the
 * requested id.
 */
export async function loadStoredDocument(store: DocumentStore, documentId: string): Promise<LoadedDocument | null> {
  const checkpoint = await store.loadLatestCheckpoint(documentId);
  const updates = await store.listUpdatesAfter(documentId, checkpoint?.upToSequence ?? 0);
  // The records may be read while the engine still loads.
  await loadLoro();
  let loaded: LoadedDocument | undefined;
  try {
    loaded = replay(checkpoint ?? undefined, updates);
  } catch (first) {
    if (!checkpoint) throw first;
    const all = await store.listUpdatesAfter(documentId, 0);
    const last = all.at(-1);
    if (!last || last.sequence < checkpoint.upToSequence) throw first;
    loaded = replay(undefined, all);
  }
  if (!loaded) return null;
  if (loaded.kernel.documentId !== documentId) {
    loaded.kernel.dispose();
    throw new NoderaError('FORMAT_INVALID', IDENTITY_MISMATCH);
  }
  return loaded;
}
