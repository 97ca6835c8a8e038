// Who may use a kernel exclusively and when: the current owner lease, the saves reserved before a
// lease may be granted, and the callers waiting for the lease to end.

import type { OwnerLease } from './kernel-types';
import type { LeaseOperations } from './owner-lease';
import { createOwnerLease } from './owner-lease';

/** One kernel's owner lease with the saves and waiters queued around it. */
export class LeaseQueue {
  /** The current lease's identity. */
  private token: object | undefined;
  private saves: Array<{ done: Promise<unknown> }> = [];
  private waiters: Array<() => void> = [];
  /** Leases waiting for earlier saves: no new save may start meanwhile. */
  private queued = 0;

  /** Whether an owner lease is held. */
  get leased(): boolean {
    return this.token !== undefined;
  }

  /** Whether a lease is held or waiting, which refuses new saves. */
  get blocksSaves(): boolean {
    return this.token !== undefined || this.queued > 0;
  }

  /** Whether a save is reserved and not yet ended, which refuses a lease. */
  get savePending(): boolean {
    return this.saves.length > 0;
  }

  /** Reserves a save; the answer ends it with its error, telling whether this call ended it. */
  reserveSave(): (error: unknown) => boolean {
    let settle!: (error: unknown) => void;
    const done = new Promise<unknown>((resolve) => {
      settle = resolve;
    });
    const entry = { done };
    this.saves.push(entry);
    let released = false;
    return (error: unknown): boolean => {
      if (released) return false;
      released = true;
      this.saves = this.saves.filter((item) => item !== entry);
      settle(error);
      return true;
    };
  }

  /** Resolves when no lease is held (at once when none is). */
  waitForRelease(): Promise<void> {
    if (this.token === undefined) return Promise.resolve();
    return new Promise((resolve) => this.waiters.push(resolve));
  }

  /**
   * Waits for every save reserved before the call, failing with the first save error, then for the
   * lease to be free; `checkUsable` runs before each wait for the lease and once more at the end.
   */
  async waitForTurn(signal: AbortSignal | undefined, checkUsable: () => void): Promise<void> {
    const before = this.saves.map((item) => item.done);
    this.queued += 1;
    let onAbort: (() => void) | undefined;
    try {
      const aborted = new Promise<never>((_, reject) => {
        if (!signal) return;
        onAbort = () => reject(signal.reason ?? new DOMException('Aborted', 'AbortError'));
        if (signal.aborted) onAbort();
        else signal.addEventListener('abort', onAbort, { once: true });
      });
      // Settled or not, the abort promise must never surface as an unhandled rejection.
      aborted.catch(() => undefined);
      const results = await Promise.race([Promise.all(before), aborted]);
      const firstError = results.find((error) => error !== undefined);
      if (firstError !== undefined) throw firstError;
      while (this.token !== undefined) {
        checkUsable();
        await Promise.race([this.waitForRelease(), aborted]);
      }
      checkUsable();
    } finally {
      this.queued -= 1;
      if (signal && onAbort) signal.removeEventListener('abort', onAbort);
    }
  }

  /** Grants a new lease over `operations`; `onEnd` runs when it ends. */
  grant(operations: LeaseOperations, checkUsable: () => void, onEnd: () => void): OwnerLease {
    const token = {};
    const lease = createOwnerLease(operations, {
      isCurrent: () => this.token === token,
      checkUsable,
      end: () => {
        this.token = undefined;
        onEnd();
        this.wakeAll();
      },
    });
    this.token = token;
    return lease;
  }

  /** Wakes every caller waiting for the lease to end. */
  wakeAll(): void {
    for (const wake of this.waiters.splice(0)) wake();
  }
}
