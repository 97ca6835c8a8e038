import { describe, expect, it } from 'vitest';
import { createInProcessLocks } from './named-locks';

describe('in-process locks', () => {
  it('run the tasks of one name one at a time in call order, past failures, and other names meanwhile', async () => {
    const locks = createInProcessLocks();
    const events: string[] = [];
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const a = locks.request('x', async () => {
      events.push('a start');
      await held;
      events.push('a end');
      return 'a';
    });
    const b = locks.request('x', async () => {
      events.push('b');
      throw new Error('b failed');
    });
    const c = locks.request('x', async () => {
      events.push('c');
      return 'c';
    });
    expect(await locks.request('y', async () => events.push('y'))).toBe(2);
    expect(events).toEqual(['a start', 'y']);
    release();
    await expect(b).rejects.toThrow('b failed');
    expect([await a, await c]).toEqual(['a', 'c']);
    expect(events).toEqual(['a start', 'y', 'a end', 'b', 'c']);
  });
});
