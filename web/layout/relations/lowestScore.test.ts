import { describe, expect, it } from 'vitest';
import { seededRandom } from '../structures/randomTree';
import { HIT_WEIGHT, type ScoredCandidate, lowestScore } from './lowestScore';

interface Fake extends ScoredCandidate {
  hits: number;
}

/** Scoring every candidate in side order, keeping a strictly better one. */
function sequential(candidates: readonly Fake[]): Fake | undefined {
  let best = Infinity;
  let chosen: Fake | undefined;
  for (const c of candidates) {
    const score = c.hits * HIT_WEIGHT + c.s;
    if (score < best) {
      best = score;
      chosen = c;
    }
  }
  return chosen;
}

describe('lowestScore', () => {
  it('chooses as the sequential scoring does, ties included, and never counts past the limit', () => {
    const random = seededRandom(9);
    for (let round = 0; round < 500; round++) {
      const n = Math.floor(random() * 12);
      const candidates: Fake[] = Array.from({ length: n }, (_, order) => ({
        order,
        // Few distinct values so that ties are common.
        s: 100 * Math.floor(random() * 4),
        hits: Math.floor(random() * 3),
      }));
      let counted = 0;
      const chosen = lowestScore(candidates, (c, limit) => {
        expect(limit).toBeGreaterThan(0);
        counted++;
        return Math.min(c.hits, limit);
      });
      expect(chosen).toBe(sequential(candidates));
      expect(counted).toBeLessThanOrEqual(n);
    }
  });

  it('counts nothing beyond the first hit-free candidate of the lowest s', () => {
    const counted: number[] = [];
    const candidates: Fake[] = [
      { order: 0, s: 300, hits: 0 },
      { order: 1, s: 100, hits: 0 },
      { order: 2, s: 200, hits: 5 },
    ];
    expect(lowestScore(candidates, (c, limit) => (counted.push(c.order), Math.min(c.hits, limit)))).toBe(candidates[1]);
    expect(counted).toEqual([1]);
  });
});
