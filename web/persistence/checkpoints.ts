// Checkpoints a kernel can roll back to: the state they saved and where the replay log stood, so
// that a rollback can tell a checkpoint whose history is gone from one it can still rebuild.

import type { LoroDoc } from 'loro-crdt';
import { NoderaError } from '../model/index';
import type { JournalEntry } from './history-journal';
import type { Checkpoint } from './kernel-types';
import { pendingUpdatesOf } from './loro-runtime';
import type { ReplayLog } from './replay-log';

/** Where the replay log stood when a checkpoint was taken. */
export interface CheckpointRecord {
  epoch: number;
  journalLength: number;
  /** The journal's last entry when the checkpoint was taken: its prefix must still hold it. */
  lastEntry: JournalEntry | undefined;
  /** How many write deltas were kept when the checkpoint was taken. */
  deltas: number;
}

/** The checkpoints of one kernel, and those its current owner lease still holds. */
export class Checkpoints {
  private readonly records = new WeakMap<Checkpoint, CheckpointRecord>();
  /** Taken through the current owner lease and not rolled back to: history must not roll over. */
  private readonly leased = new Set<Checkpoint>();

  /** Whether checkpoints of the current owner lease keep history from rolling over. */
  get holdRollOver(): boolean {
    return this.leased.size > 0;
  }

  /** A checkpoint of the current state; `leased` when the owner lease takes it. */
  take(doc: LoroDoc, log: ReplayLog, localVersion: number, hadLocalHistory: boolean, leased: boolean): Checkpoint {
    const checkpoint: Checkpoint = Object.freeze({
      snapshot: doc.export({ mode: 'snapshot' }),
      versionVector: doc.oplogVersion().encode(),
      pendingUpdates: Object.freeze(pendingUpdatesOf(doc)),
      localVersion,
      hadLocalHistory,
    });
    const journalLength = log.journal.length;
    this.records.set(checkpoint, {
      epoch: log.epoch,
      journalLength,
      lastEntry: log.journal.entryAt(journalLength - 1),
      deltas: log.deltaCount,
    });
    if (leased) this.leased.add(checkpoint);
    return checkpoint;
  }

  /** The record of a checkpoint the log can still rebuild; throws for a foreign or obsolete one. */
  recordOf(checkpoint: Checkpoint, log: ReplayLog): CheckpointRecord {
    const record = this.records.get(checkpoint);
    const intact =
      record !== undefined &&
      record.epoch === log.epoch &&
      log.journal.length >= record.journalLength &&
      log.journal.entryAt(record.journalLength - 1) === record.lastEntry;
    if (!record || !intact) throw new NoderaError('COMMAND_REJECTED', 'Invalid or obsolete rollback checkpoint');
    return record;
  }

  /** The owner lease rolled back to `checkpoint`: it no longer holds history. */
  settle(checkpoint: Checkpoint): void {
    this.leased.delete(checkpoint);
  }

  /** The owner lease ended: none of its checkpoints holds history any more. */
  endLease(): void {
    this.leased.clear();
  }
}
