import { describe, expect, it } from 'vitest';
import { seededRandom } from '../../test-fixtures/random-tree';
import type { CubicSegment, Rect } from '../structures/index';
import { TopicBoxes } from './topic-boxes';
import { COUNT_STEP, HIT_WEIGHT, type ScoredCandidate, lowestScore } from './lowest-score';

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

/** Up to 11 candidates with hits below `hits`; few distinct s values, so that ties are common. */
function randomCandidates(random: () => number, hits: number): Fake[] {
  return Array.from({ length: Math.floor(random() * 12) }, (_, order) => ({
    order,
    s: 100 * Math.floor(random() * 4),
    hits: Math.floor(random() * hits),
  }));
}

describe('lowestScore', () => {
  it('chooses as the sequential scoring does, ties included, asking each candidate for ever more hits but none past the winner', () => {
    const random = seededRandom(9);
    for (let round = 0; round < 500; round++) {
      const candidates = randomCandidates(random, 12);
      // Per candidate: the limits asked for, and the hits reported at the last of them.
      const limits = candidates.map(() => [] as number[]);
      const chosen = lowestScore(candidates, (c, limit) => {
        expect(limit).toBeGreaterThan(limits[c.order]!.at(-1) ?? 0);
        limits[c.order]!.push(limit);
        return Math.min(c.hits, limit);
      });
      const expected = sequential(candidates);
      expect(chosen).toBe(expected);
      if (!expected) continue;
      const best = expected.hits * HIT_WEIGHT + expected.s;
      for (const c of candidates) {
        // Counting stops soon after the hits that could still let the candidate win or tie.
        const counted = Math.min(c.hits, limits[c.order]!.at(-1) ?? 0);
        expect(counted).toBeLessThanOrEqual(Math.min(c.hits, Math.max(0, Math.floor((best - c.s) / HIT_WEIGHT) + COUNT_STEP)));
      }
    }
  });

  it('chooses the same from lower bounds of s, asking for the real s only of candidates whose hits are exact', () => {
    const random = seededRandom(10);
    for (let round = 0; round < 500; round++) {
      const candidates = randomCandidates(random, 6);
      // Bounds from exact (ties stay ties) to far below, even below a hit's weight.
      const bounds = candidates.map((c) => ({ ...c, s: c.s - [0, 1, 150, 2 * HIT_WEIGHT][Math.floor(random() * 4)]! }));
      const exactHits = new Set<number>();
      const asked = new Set<number>();
      const chosen = lowestScore(
        bounds,
        (c, limit) => {
          if (c.hits < limit) exactHits.add(c.order);
          return Math.min(c.hits, limit);
        },
        (c) => {
          expect(exactHits.has(c.order)).toBe(true);
          expect(asked.has(c.order)).toBe(false);
          asked.add(c.order);
          return candidates[c.order]!.s;
        },
      );
      expect(chosen?.order).toBe(sequential(candidates)?.order);
      if (chosen) expect(asked.has(chosen.order)).toBe(true);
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

  it('picks what full counts in side order pick, on random maps counted through the box tree', () => {
    const random = seededRandom(21);
    const v = (scale: number): number => Math.round(random() * scale);
    for (let map = 0; map < 300; map++) {
      const rects: Rect[] = Array.from({ length: 40 + v(80) }, () => ({ x: v(1200), y: v(900), width: 20 + v(140), height: 16 + v(50) }));
      const boxes = new TopicBoxes(rects);
      const from = rects[0]!;
      const to = rects[1]!;
      const curves: CubicSegment[] = Array.from({ length: 1 + v(40) }, () => ({
        x1: from.x, y1: from.y, c1x: v(1400), c1y: v(1100), c2x: v(1400), c2y: v(1100), x2: to.x, y2: to.y,
      }));
      // Coarse s values so that equal scores happen.
      const candidates = curves.map((cubic, order) => ({ cubic, order, s: 50 * v(6) }));
      const sequentialChoice = sequential(candidates.map((c) => ({ ...c, hits: boxes.countHits(c.cubic, from, to, Infinity) })));
      boxes.beginCounts(curves, from, to);
      expect(lowestScore(candidates, (c, limit) => boxes.countOn(c.order, limit))?.order).toBe(sequentialChoice?.order);
    }
  });
});
