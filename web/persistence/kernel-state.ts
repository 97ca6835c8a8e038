// Where one CRDT kernel stands, consulted by all of its parts: whether it can be used at all,
// whether a write or a rebuild is running, its local version and its estimated size.

import { NoderaError } from '../model/index';
import { ACTIVE_WRITE_MESSAGE, DISPOSED_MESSAGE } from './kernel-failures';

/** The flags and counters every part of one kernel shares. */
export class KernelState {
  /** Counts the kernel's visible changes; events and checkpoints carry it. */
  version = 0;
  /** The combined state's size as last measured plus what was written since. */
  sizeEstimate: number;
  /** Set while one write runs: writes never nest. */
  writeActive = false;
  /** Set while the document is rebuilt to an earlier state: every call is refused meanwhile. */
  rollbackActive = false;
  /** Set while the journal is being run again: events stay silent, failures abort the replay. */
  replaying = false;
  /** The error every later call throws once a rebuild failed. */
  corrupted: Error | undefined;
  disposed = false;

  constructor(sizeEstimate: number) {
    this.sizeEstimate = sizeEstimate;
  }

  /** Throws unless the kernel can be used now. */
  checkUsable(): void {
    if (this.disposed) throw new Error(DISPOSED_MESSAGE);
    if (this.rollbackActive) throw new Error('Transaction rollback in progress');
    if (this.corrupted) throw this.corrupted;
  }

  /** Runs `body` as the kernel's one active write. */
  exclusive<T>(body: () => T): T {
    if (this.writeActive) throw new NoderaError('COMMAND_REJECTED', ACTIVE_WRITE_MESSAGE);
    this.writeActive = true;
    try {
      return body();
    } finally {
      this.writeActive = false;
    }
  }

  /** Marks the kernel unusable after a failed rebuild; returns the error to throw. */
  corrupt(completed: boolean, history: string, cause: unknown): Error {
    this.corrupted = new Error(
      `Transaction rollback failed: rollback ${completed ? 'completed' : 'did not complete'}; local undo/redo history ${history} lost (${String(cause)})`,
    );
    return this.corrupted;
  }
}
