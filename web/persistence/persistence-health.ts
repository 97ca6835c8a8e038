// The process-wide record of durable writes: per pool, the writes begun and not finished, the keys
// whose latest write failed and when a write was last confirmed. Every durable write of the front
// end reports here, so that settings can tell the user what is confirmed and what is not.

/** The kinds of storage writes are counted under. */
export const PERSISTENCE_POOLS = ['documents', 'attachments', 'stage', 'ai', 'preferences', 'recovery'] as const;

/** One kind of storage. */
export type PersistencePool = (typeof PERSISTENCE_POOLS)[number];

/** A key whose latest write failed, with the failure's message. */
export interface FailedWrite {
  key: string;
  message: string;
}

/** What is known about one pool's writes. */
export interface PoolHealth {
  /** Writes begun and not finished. */
  pending: number;
  /** Keys whose latest write failed, in the order they first failed. */
  failures: FailedWrite[];
  /** When a write of the pool was last confirmed (milliseconds since the epoch), or null. */
  lastConfirmedAt: number | null;
}

/** Ends a tracked write: no argument when it was confirmed, the message when it failed, null to record neither. */
export type SettleWrite = (failure?: string | null) => void;

class PoolState {
  pending = 0;
  /** The serial number of each key's latest write still running. */
  readonly latest = new Map<string, number>();
  readonly failures = new Map<string, string>();
  lastConfirmedAt: number | null = null;
}

/** The registry of durable writes, per pool and key. */
export class PersistenceHealth {
  private readonly pools = new Map<PersistencePool, PoolState>(PERSISTENCE_POOLS.map((pool) => [pool, new PoolState()]));
  private readonly listeners = new Set<() => void>();
  private serial = 0;

  constructor(private readonly now: () => number = Date.now) {}

  /**
   * Counts a write of `key` as begun; the answer ends it. Only the outcome of a key's latest write
   * counts: an earlier write that ends later changes nothing but the pending count.
   */
  readonly trackWrite = (pool: PersistencePool, key: string): SettleWrite => {
    const state = this.pools.get(pool)!;
    const serial = ++this.serial;
    state.pending += 1;
    state.latest.set(key, serial);
    this.notify();
    let ended = false;
    return (failure?: string | null) => {
      if (ended) return;
      ended = true;
      state.pending -= 1;
      if (state.latest.get(key) === serial) {
        state.latest.delete(key);
        if (failure === undefined) {
          state.failures.delete(key);
          state.lastConfirmedAt = this.now();
        } else if (failure !== null) {
          state.failures.set(key, failure);
        }
      }
      this.notify();
    };
  };

  /**
   * Runs `write` as a tracked write of `key`: confirmed when it resolves, failed with its message
   * when it throws, unless `isNeutral` says the failure confirms and fails nothing (a lost race).
   */
  async track<T>(pool: PersistencePool, key: string, write: () => Promise<T>, isNeutral?: (error: unknown) => boolean): Promise<T> {
    const settle = this.trackWrite(pool, key);
    try {
      const result = await write();
      settle();
      return result;
    } catch (error) {
      settle(isNeutral?.(error) ? null : error instanceof Error ? error.message : String(error));
      throw error;
    }
  }

  /** The current state of every pool. */
  snapshot(): Record<PersistencePool, PoolHealth> {
    const out = {} as Record<PersistencePool, PoolHealth>;
    for (const [pool, state] of this.pools) {
      out[pool] = {
        pending: state.pending,
        failures: [...state.failures].map(([key, message]) => ({ key, message })),
        lastConfirmedAt: state.lastConfirmedAt,
      };
    }
    return out;
  }

  /** Calls `listener` after every change; the answer stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

/** The registry of this window's process. */
export const persistenceHealth = new PersistenceHealth();
