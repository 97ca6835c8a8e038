import { describe, expect, it } from 'vitest';
import { LeaseQueue } from './lease-queue';
import type { LeaseOperations } from './owner-lease';

const usable = (): void => undefined;
const noOperations = {} as LeaseOperations;

/** Lets every settled promise run its reactions. */
async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

describe('lease queue', () => {
  it('refuses saves behind a queued lease and waits only for the saves before it', async () => {
    const queue = new LeaseQueue();
    const endEarlier = queue.reserveSave();
    let turn = false;
    const waiting = queue.waitForTurn(undefined, usable).then(() => {
      turn = true;
    });
    expect(queue.blocksSaves).toBe(true);
    expect(queue.savePending).toBe(true);
    await settle();
    expect(turn).toBe(false);
    expect(endEarlier(undefined)).toBe(true);
    expect(endEarlier(undefined)).toBe(false);
    await waiting;
    expect(turn).toBe(true);
    expect([queue.blocksSaves, queue.savePending]).toEqual([false, false]);
  });

  it('waits behind a held lease until it ends, and the next lease can be granted then', async () => {
    const queue = new LeaseQueue();
    let ended = 0;
    const first = queue.grant(noOperations, usable, () => (ended += 1));
    let turn = false;
    const waiting = queue.waitForTurn(undefined, usable).then(() => {
      turn = true;
    });
    await settle();
    expect(turn).toBe(false);
    first.release();
    first.release();
    await waiting;
    expect([turn, ended, queue.leased]).toEqual([true, 1, false]);
    queue.grant(noOperations, usable, () => undefined);
    expect(queue.leased).toBe(true);
  });

  it('stops waiting with the kernel check once woken while the lease is still held', async () => {
    const queue = new LeaseQueue();
    queue.grant(noOperations, usable, () => undefined);
    let disposed = false;
    const waiting = queue.waitForTurn(undefined, () => {
      if (disposed) throw new Error('disposed');
    });
    disposed = true;
    queue.wakeAll();
    await expect(waiting).rejects.toThrow('disposed');
    expect(queue.blocksSaves).toBe(true);
  });
});
