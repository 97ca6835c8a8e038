import { describe, expect, it } from 'vitest';
import type { CubicSegment, Rect } from '../structures/index';
import { seededRandom } from '../../test-fixtures/random-tree';
import { OBSTACLE_MARGIN, TopicBoxes } from './topic-boxes';
import type { AttachSide } from './sides';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });
const straight = (x1: number, y1: number, x2: number, y2: number): CubicSegment => ({ x1, y1, c1x: x1, c1y: y1, c2x: x2, c2y: y2, x2, y2 });
const NOWHERE = box(1e9, 1e9, 1, 1);

function randomBoxes(seed: number, count: number): Rect[] {
  const random = seededRandom(seed);
  return Array.from({ length: count }, () =>
    box(Math.floor(random() * 1200), Math.floor(random() * 900), 20 + Math.floor(random() * 140), 16 + Math.floor(random() * 50)),
  );
}

function randomCurve(random: () => number): CubicSegment {
  const v = (scale: number): number => random() * scale - 100;
  return { x1: v(1400), y1: v(1100), c1x: v(1400), c1y: v(1100), c2x: v(1400), c2y: v(1100), x2: v(1400), y2: v(1100) };
}

describe('hit counting', () => {
  it('counts a straight line through boxes, their margin included, and leaves out the own boxes', () => {
    const own = box(0, 0, 50, 20);
    const other = box(400, 0, 50, 20);
    const boxes = new TopicBoxes([own, box(100, 0, 50, 20), box(200, 20 + OBSTACLE_MARGIN - 1, 50, 20), box(300, 25, 50, 20), other]);
    // Through the first, grazing the second's margin (overlap 1), missing the third.
    expect(boxes.countHits(straight(25, 10, 425, 10), own, other, 10)).toBe(1);
    expect(boxes.countHits(straight(25, 20, 425, 20), own, other, 10)).toBe(2);
    expect(boxes.countHits(straight(25, 20, 425, 20), own, other, 1)).toBe(1);
    expect(boxes.countHits(straight(25, 20, 425, 20), NOWHERE, NOWHERE, 10)).toBe(4);
  });

  it('counts the same hits through the tree as a box-by-box scan, on random curves', () => {
    const rects = randomBoxes(7, 300);
    const tree = new TopicBoxes(rects);
    const singles = rects.map((r) => new TopicBoxes([r]));
    const random = seededRandom(11);
    for (let k = 0; k < 300; k++) {
      const c = randomCurve(random);
      const own = rects[k % rects.length]!;
      const plain = singles.reduce((n, s, i) => n + (rects[i] === own ? 0 : s.countHits(c, own, NOWHERE, 1)), 0);
      expect(tree.countHits(c, own, NOWHERE, 1000)).toBe(plain);
      expect(tree.countHits(c, own, NOWHERE, 2)).toBe(Math.min(2, plain));
    }
  });

  it('carries counts on where they stopped, several curves interleaved, with and without the tree', () => {
    const random = seededRandom(13);
    for (const count of [20, 300]) {
      const rects = randomBoxes(count, count);
      const boxes = new TopicBoxes(rects);
      for (let round = 0; round < 40; round++) {
        const curves = Array.from({ length: 5 }, () => randomCurve(random));
        const own = rects[round % count]!;
        const full = curves.map((c) => boxes.countHits(c, own, NOWHERE, 1000));
        boxes.beginCounts(curves, own, NOWHERE);
        const limits = curves.map(() => 0);
        // Raise the limit of a random curve at a time until every count is exact.
        while (limits.some((l, k) => l <= full[k]!)) {
          const k = Math.floor(random() * curves.length);
          limits[k]! += 1 + Math.floor(random() * 3);
          expect(boxes.countOn(k, limits[k]!)).toBe(Math.min(full[k]!, limits[k]!));
        }
        // Asking again with a lower limit gives that limit back.
        if (full[0]! > 0) expect(boxes.countOn(0, 1)).toBe(1);
      }
    }
  });

  it('finds the farthest box beside a band as a scan would, on every side', () => {
    const rects = randomBoxes(3, 200);
    const tree = new TopicBoxes(rects);
    const random = seededRandom(5);
    const m = OBSTACLE_MARGIN;
    const scan = (side: AttachSide, lo: number, hi: number, from: number): number | undefined => {
      let best: number | undefined;
      for (const r of rects) {
        const horizontal = side === 'left' || side === 'right';
        const c0 = (horizontal ? r.y : r.x) - m;
        const c1 = (horizontal ? r.y + r.height : r.x + r.width) + m;
        if (!(c0 < hi && lo < c1)) continue;
        if (side === 'right' && r.x + r.width + m > from) best = Math.max(best ?? -Infinity, r.x + r.width + m);
        if (side === 'bottom' && r.y + r.height + m > from) best = Math.max(best ?? -Infinity, r.y + r.height + m);
        if (side === 'left' && r.x - m < from) best = Math.min(best ?? Infinity, r.x - m);
        if (side === 'top' && r.y - m < from) best = Math.min(best ?? Infinity, r.y - m);
      }
      return best;
    };
    for (let k = 0; k < 200; k++) {
      const side = (['top', 'right', 'bottom', 'left'] as const)[k % 4]!;
      const lo = random() * 1000;
      const hi = lo + random() * 80;
      const from = random() * 1200;
      expect(tree.farEdge(side, lo, hi, from, NOWHERE, NOWHERE)).toBe(scan(side, lo, hi, from));
    }
  });

  it('takes the reach from the largest box other than the two own boxes', () => {
    const big = box(0, 0, 400, 300);
    const boxes = new TopicBoxes([big, box(500, 0, 100, 40), box(700, 0, 160, 100)]);
    expect(boxes.reach(NOWHERE, NOWHERE)).toBe(720);
    // Without the big box: 160 + 100 + 16 + 80 = 356.
    expect(boxes.reach(big, NOWHERE)).toBe(356);
    expect(new TopicBoxes([box(0, 0, 10, 10)]).reach(NOWHERE, NOWHERE)).toBe(320);
  });
});
