// Taking in another peer's updates: each blob is checked against the limits and the common history
// before it touches the document, then the blobs are imported as one journalled write that is
// taken back when the merged state breaks a limit, the projection or a late contribution into
// undone content.

import type { NoderaErrorCode } from '../model/index';
import { blobListsEqual, bytesEqual } from './bytes-equal';
import type { CrdtTarget } from './crdt-target';
import type { KernelRebuild } from './kernel-rebuild';
import { HISTORY_FULL, KernelFailure } from './kernel-failures';
import type { KernelNotifier } from './kernel-notifier';
import type { KernelState } from './kernel-state';
import type { ImportOptions, ImportOutcome, Lineage, LoroOutcome } from './kernel-types';
import { LIMITS, SIZE_CHECK_THRESHOLD, checkBlob, checkCombined } from './limits';
import { newLoroDoc } from './loro-runtime';
import { matchesLineage, readLineage } from './projection';
import type { ImportRunner, ReplayLog } from './replay-log';
import { hasLateContribution } from './visibility';

const LINEAGE_MISMATCH = 'Loro 共同历史不匹配；需要显式迁移，不能合并不同初始化副本';
const IMPORT_PREFIX = 'Loro 更新未导入：';
const LATE_CONTRIBUTION = '迟到的离线贡献位于已撤销内容中；请保留本机内容并创建恢复副本';

function refuse(code: NoderaErrorCode, message: string): ImportOutcome {
  return { ok: false, code, message };
}

/** The import of updates into one kernel. */
export class UpdateImport implements ImportRunner {
  constructor(
    private readonly target: CrdtTarget,
    private readonly log: ReplayLog,
    private readonly state: KernelState,
    private readonly notifier: KernelNotifier,
    private readonly rebuild: KernelRebuild,
    private readonly lineage: Lineage,
  ) {}

  /** Imports a snapshot or update blob as one write, or refuses it leaving the kernel as it was. */
  import(bytes: Uint8Array, options: ImportOptions): ImportOutcome {
    return this.importBatch([bytes], options);
  }

  /**
   * Imports several blobs, in order, as one write: each is checked as `import` checks it, then they
   * are imported together and the merged state is checked, projected and journalled once. Any
   * refusal leaves the kernel as it was.
   */
  importBatch(blobs: readonly Uint8Array[], options: ImportOptions): ImportOutcome {
    if (!blobs.every((bytes) => bytes instanceof Uint8Array)) return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}无效 Loro 更新：不是二进制数据`);
    if (options.lineage !== undefined && !matchesLineage(this.lineage, options.lineage)) return refuse('VERSION_CONFLICT', LINEAGE_MISMATCH);
    return this.state.exclusive(() => {
      const target = this.target;
      const doc = target.doc;
      const ours = doc.oplogVersion().toJSON();
      const known = new Map<string, number>(ours);
      const allPeers = new Set<string>(ours.keys());
      const fresh: Uint8Array[] = [];
      let current: Uint8Array | undefined;
      for (const bytes of blobs) {
        const check = checkBlob(bytes);
        if (!check.ok) return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}${check.message}`);
        if (check.mode === 'snapshot' && target.pendingUpdates().length === 0) {
          // A snapshot of exactly the current state changes nothing.
          current ??= doc.export({ mode: 'snapshot' });
          if (bytesEqual(current, bytes)) continue;
        }
        const refusal = this.checkLineage(bytes, options);
        if (refusal) return refusal;
        for (const peer of check.peerIds) allPeers.add(peer);
        if (allPeers.size > LIMITS.peers) return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}Loro 联合状态超过参与者上限`);
        if (options.rejectPending) {
          for (const [peer, start] of check.startVersion) {
            if ((known.get(peer) ?? 0) < start) return refuse('VERSION_CONFLICT', '更新缺少前置依赖');
          }
          for (const [peer, end] of check.endVersion) known.set(peer, Math.max(known.get(peer) ?? 0, end));
        }
        fresh.push(bytes);
      }
      if (fresh.length === 0) return { ok: true, pending: false, applied: false };
      const pendingBefore = target.pendingUpdates();
      // Without a free slot no import can fit: refuse before touching the document.
      if (!this.log.journal.fits(0, 2)) return refuse('HISTORY_CAPACITY', `${IMPORT_PREFIX}${HISTORY_FULL}`);
      const before = target.projection;
      const versionBefore = doc.oplogVersion().encode();
      const countsBefore = [doc.opCount(), doc.changeCount()];
      const mark = this.log.mark(doc);
      try {
        target.startCapture();
        // One import after another: on a large document Loro's own batch import recomputes far more
        // state than importing the few changes of each blob does.
        for (const bytes of fresh) doc.import(bytes);
        const lineageAfter = readLineage(doc);
        if (!lineageAfter || !matchesLineage(this.lineage, lineageAfter)) throw new KernelFailure('VERSION_CONFLICT', '更新改变了文档共同历史');
        const pendingAfter = target.pendingUpdates();
        const versionAfter = doc.oplogVersion().encode();
        const versionChanged = !bytesEqual(versionBefore, versionAfter);
        const unchanged =
          !versionChanged &&
          blobListsEqual(pendingBefore, pendingAfter) &&
          countsBefore[0] === doc.opCount() &&
          countsBefore[1] === doc.changeCount();
        if (unchanged) {
          mark.version.free();
          return { ok: true, pending: pendingAfter.length > 0, applied: false };
        }
        if (options.rejectPending && pendingAfter.length > 0) throw new KernelFailure('VERSION_CONFLICT', '更新缺少前置依赖');
        const pendingBytes = pendingAfter.reduce((s, b) => s + b.length, 0);
        for (const bytes of fresh) this.state.sizeEstimate += bytes.length;
        let measured: number | undefined;
        if (pendingAfter.length > 0 || this.state.sizeEstimate >= SIZE_CHECK_THRESHOLD) {
          measured = doc.export({ mode: 'snapshot' }).length + pendingBytes;
          this.state.sizeEstimate = measured;
        }
        const combined = checkCombined(doc, measured);
        if (!combined.ok) throw new KernelFailure('UPDATE_INVALID', combined.message);
        // The journal keeps what the import added, not the blob, which may repeat known changes.
        const delta = doc.export({ mode: 'update', from: mark.version });
        const entryBytes = delta.length + pendingBytes + 1024;
        if (!this.log.journal.fits(entryBytes, 2)) throw new KernelFailure('HISTORY_CAPACITY', HISTORY_FULL);
        const visible = versionChanged && target.captured.length > 0;
        if (visible) target.refreshFromEvents(before);
        if (hasLateContribution(doc, target.projection)) throw new KernelFailure('RECOVERY_REQUIRED', LATE_CONTRIBUTION);
        this.log.journal.append({ kind: 'import', bytes: entryBytes, slots: 2, payload: fresh });
        this.log.keep(delta);
        mark.version.free();
        if (versionChanged) {
          this.state.version += 1;
          const outcome: LoroOutcome = { ok: true, appliedTo: 'loro', affectedNodeIds: [] };
          this.notifier.emit(
            { type: 'applied', version: this.state.version, command: { type: 'document.rename', title: target.projection.document.title }, outcome },
            options.notify ?? true,
          );
        }
        return { ok: true, pending: pendingAfter.length > 0, applied: versionChanged };
      } catch (error) {
        this.rebuild.restore(mark);
        if (error instanceof KernelFailure) {
          if (error.code === 'VERSION_CONFLICT') return refuse('VERSION_CONFLICT', error.message);
          return refuse(error.code, `${IMPORT_PREFIX}${error.message}`);
        }
        const reason = error instanceof Error ? error.message : String(error);
        return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}${reason}`);
      }
    });
  }

  /** Runs a journalled import again. */
  replayImport(blobs: readonly Uint8Array[]): ImportOutcome {
    return this.importBatch(blobs, { lineage: this.lineage, notify: false });
  }

  /** Refuses a blob that carries another lineage, or none without the caller vouching for it. */
  private checkLineage(bytes: Uint8Array, options: ImportOptions): ImportOutcome | undefined {
    // Decode in a scratch document to learn the blob's lineage before touching this one.
    const scratch = newLoroDoc();
    let blobLineage: Lineage | undefined;
    try {
      scratch.import(bytes);
      blobLineage = readLineage(scratch);
    } catch (error) {
      return refuse('UPDATE_INVALID', `${IMPORT_PREFIX}无效 Loro 更新：${error instanceof Error ? error.message : String(error)}`);
    } finally {
      scratch.free();
    }
    if (blobLineage && !matchesLineage(this.lineage, blobLineage)) return refuse('VERSION_CONFLICT', '更新包含其他共同历史');
    if (!blobLineage && options.lineage === undefined) return refuse('VERSION_CONFLICT', '增量更新必须携带共同历史标识');
    return undefined;
  }
}
