import { describe, expect, it } from 'vitest';
import { branchColourSlot } from './branch-colour';

describe('branchColourSlot', () => {
  it('spreads ids over the six colour slots with the 31-multiplier hash', () => {
    const slot = (id: string) => {
      let hash = 0n;
      for (const ch of id) hash = (hash * 31n + BigInt(ch.charCodeAt(0))) % 2n ** 32n;
      return 1 + Number(hash % 6n);
    };
    for (const id of ['a', 'node-3f1c', '节点', 'x😀y', 'a-very-long-identifier-that-overflows-32-bits-many-times']) {
      expect(branchColourSlot(id)).toBe(slot(id));
    }
    expect(branchColourSlot('')).toBe(1);
  });
});
