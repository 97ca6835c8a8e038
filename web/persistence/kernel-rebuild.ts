// Putting a kernel's document back to an earlier state. Loro cannot discard committed operations,
// so the document is rebuilt from the replay base: the journal is run again, which reproduces the
// history byte for byte together with Loro's undo stack; should the replay differ, the kept deltas
// (or a checkpoint's snapshot) are imported instead and local history is given up. A roll-over
// rebuilds the document from its own snapshot and starts a new history.

import type { LoroDoc } from 'loro-crdt';
import { NoderaError, jsonEqual } from '../model/index';
import { blobListsEqual, bytesEqual } from './bytes-equal';
import type { Checkpoints } from './checkpoints';
import type { CrdtTarget } from './crdt-target';
import type { JournalEntry } from './history-journal';
import { ACTIVE_WRITE_MESSAGE } from './kernel-failures';
import type { KernelState } from './kernel-state';
import type { Checkpoint, RollOverResult } from './kernel-types';
import { newLoroDoc } from './loro-runtime';
import { readProjection } from './projection';
import type { ImportRunner, ReplayLog, WriteMark, WriteRunner } from './replay-log';
import { ReplayFailure, replayEntries } from './replay-log';
import type { UndoHistory } from './undo-history';
import { versionVectorsEqual } from './version-vector';

/**
 * Whether two documents hold the same operations: the same version, frontiers and counts. Their
 * snapshots need not be byte-identical: Loro packs the changes of a document rebuilt from a
 * snapshot into blocks of its own, which may encode a few bytes shorter or longer.
 */
function sameHistory(a: LoroDoc, b: LoroDoc): boolean {
  const frontiers = (doc: LoroDoc) => doc.oplogFrontiers().map((id) => `${id.peer}@${id.counter}`).sort();
  return (
    versionVectorsEqual(a.oplogVersion().encode(), b.oplogVersion().encode()) &&
    jsonEqual(frontiers(a), frontiers(b)) &&
    a.opCount() === b.opCount() &&
    a.changeCount() === b.changeCount()
  );
}

/** Rollbacks, restores after failed writes, and roll-overs of one kernel's document. */
export class KernelRebuild {
  private writes: WriteRunner | undefined;
  private imports: ImportRunner | undefined;

  constructor(
    private readonly target: CrdtTarget,
    private readonly log: ReplayLog,
    private readonly history: UndoHistory,
    private readonly state: KernelState,
    private readonly checkpoints: Checkpoints,
  ) {}

  /** The writers a replay runs the journal through; given once they exist, as they restore through here. */
  replayThrough(writes: WriteRunner, imports: ImportRunner): void {
    this.writes = writes;
    this.imports = imports;
  }

  /** Takes back a write that failed half-way: the state at `mark`, keeping history when the replay holds. */
  restore(mark: WriteMark): void {
    mark.version.free();
    if (this.state.replaying) throw new ReplayFailure('a replayed write failed');
    this.state.rollbackActive = true;
    let completed = false;
    try {
      const entries = this.log.journal.prefix(mark.journal);
      const kept = this.log.keptUpTo(mark.deltas);
      const version = this.state.version;
      if (this.replay(entries, kept, mark.pending)) {
        this.log.journal.replace(entries);
      } else {
        this.target.swapDoc(this.log.rebuildFrom(this.target.doc.peerIdStr, kept, mark.pending));
        // Read again rather than keeping the old projection: a write may extend id indexes in place.
        this.target.refreshFull(undefined);
        this.target.dropPlain();
        this.history.clear();
        this.log.resetJournal();
      }
      this.state.version = version;
      completed = true;
    } catch (error) {
      throw this.state.corrupt(completed, 'was', error);
    } finally {
      this.state.rollbackActive = false;
    }
  }

  /** Rolls back to `checkpoint`; `leased` when the owner lease asks, which then stops holding it. */
  rollback(checkpoint: Checkpoint, leased: boolean): void {
    const record = this.checkpoints.recordOf(checkpoint, this.log);
    if (this.state.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    const target = this.target;
    // Nothing happened since the checkpoint: keep the document and its local history as they are.
    if (this.log.journal.length === record.journalLength && bytesEqual(target.doc.oplogVersion().encode(), checkpoint.versionVector)) {
      if (leased) this.checkpoints.settle(checkpoint);
      return;
    }
    this.state.rollbackActive = true;
    let completed = false;
    try {
      const entries = this.log.journal.prefix(record.journalLength);
      if (this.replay(entries, this.log.keptUpTo(record.deltas), checkpoint.pendingUpdates)) {
        // The replay also rebuilt local history up to the checkpoint.
        this.log.journal.replace(entries);
      } else {
        const doc = newLoroDoc(target.doc.peerIdStr);
        doc.import(checkpoint.snapshot);
        for (const blob of checkpoint.pendingUpdates) doc.import(blob);
        const projection = readProjection(doc);
        target.swapDoc(doc);
        this.log.rebase([checkpoint.snapshot, ...checkpoint.pendingUpdates]);
        target.resync(projection);
        this.history.clear();
      }
      completed = true;
      this.state.version = checkpoint.localVersion;
      if (leased) this.checkpoints.settle(checkpoint);
    } catch (error) {
      throw this.state.corrupt(completed, completed ? 'was' : 'may have been', error);
    } finally {
      this.state.rollbackActive = false;
    }
  }

  /** Rebuilds the document from its own snapshot and empties local history. */
  rollOver(): RollOverResult {
    if (this.checkpoints.holdRollOver) return { rolled: false, reason: 'owner-checkpoint' };
    if (this.state.writeActive) return { rolled: false, reason: 'active-write' };
    if (this.history.isGroupOpen) return { rolled: false, reason: 'open-undo-group' };
    const target = this.target;
    const snapshot = target.doc.export({ mode: 'snapshot' });
    const pending = target.pendingUpdates();
    const doc = newLoroDoc(target.doc.peerIdStr);
    doc.import(snapshot);
    for (const blob of pending) doc.import(blob);
    if (!sameHistory(doc, target.doc)) {
      doc.free();
      throw new Error('History reset changed document state');
    }
    target.swapDoc(doc);
    this.log.rebase([snapshot, ...pending]);
    const had = this.history.clear();
    return had ? { rolled: true, historyReset: 'local-undo-redo' } : { rolled: true };
  }

  /**
   * Rebuilds the document from the replay base by running `entries` again. A peer's writes are
   * deterministic, so the rebuilt history equals the first one and Loro's undo stack comes back
   * with it. Every replayed write must produce exactly the delta it first produced (`expected`),
   * since peers may hold those operations already, and the same updates must be left pending.
   * When that fails the kernel is left on the replayed document and the caller must replace it.
   */
  private replay(entries: readonly JournalEntry[], expected: readonly Uint8Array[], pending: readonly Uint8Array[]): boolean {
    const state = this.state;
    const saved = { writeActive: state.writeActive, sizeEstimate: state.sizeEstimate };
    state.writeActive = false;
    state.rollbackActive = false;
    state.replaying = true;
    try {
      const target = this.target;
      target.swapDoc(this.log.startReplay(target.doc.peerIdStr));
      this.history.clear();
      this.log.journal.clear();
      target.dropPlain();
      target.refreshFull(undefined);
      replayEntries(entries, this.writes!, this.imports!);
      return this.log.keptExactly(expected) && blobListsEqual(target.pendingUpdates(), pending);
    } catch {
      return false;
    } finally {
      state.replaying = false;
      state.rollbackActive = true;
      state.writeActive = saved.writeActive;
      state.sizeEstimate = saved.sizeEstimate;
    }
  }
}
