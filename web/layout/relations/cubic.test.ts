import { describe, expect, it } from 'vitest';
import { seededRandom } from '../../test-fixtures/random-tree';
import { cubicLength, cubicLengthBound } from './cubic';

describe('cubicLengthBound', () => {
  it('never exceeds the length, on straight, degenerate, far-off and random curves', () => {
    const random = seededRandom(3);
    const v = (): number => random() * 2000 - 1000;
    const curves = [
      // Straight, where the bound comes closest to the length.
      { x1: 0, y1: 0, c1x: 100, c1y: 100, c2x: 200, c2y: 200, x2: 300, y2: 300 },
      { x1: 0.1, y1: 0, c1x: 0.1, c1y: 0, c2x: 0.3, c2y: 0, x2: 0.7, y2: 0 },
      { x1: 5, y1: 5, c1x: 5, c1y: 5, c2x: 5, c2y: 5, x2: 5, y2: 5 },
      ...Array.from({ length: 300 }, (_, k) => {
        const far = k % 2 === 0 ? 0 : 3e6;
        return { x1: v() + far, y1: v(), c1x: v() + far, c1y: v(), c2x: v() + far, c2y: v(), x2: v() + far, y2: v() };
      }),
    ];
    for (const c of curves) {
      expect(cubicLengthBound(c)).toBeLessThanOrEqual(cubicLength(c));
      // Rounding alone gives the single point a length of a few 1e-15.
      if (cubicLength(c) > 1) expect(cubicLengthBound(c)).toBeGreaterThanOrEqual(0.5 * cubicLength(c));
    }
    expect(cubicLengthBound(curves[0]!)).toBeCloseTo(cubicLength(curves[0]!), 4);
  });
});
