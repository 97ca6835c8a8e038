import { describe, expect, it } from 'vitest';
import type { CubicSegment, Rect } from '../structures/index';
import { seededRandom } from '../../test-fixtures/random-tree';
import { OBSTACLE_MARGIN, TopicBoxes } from './topic-boxes';
import { cubicPoint } from './cubic';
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

/** Hits by the definition: halve the curve eight times over and test all 256 control boxes. */
function plainHits(c: CubicSegment, rects: readonly Rect[], leftOut: Rect): number {
  let pieces = [[c.x1, c.y1, c.c1x, c.c1y, c.c2x, c.c2y, c.x2, c.y2]];
  for (let level = 0; level < 8; level++) {
    pieces = pieces.flatMap(([x0, y0, x1, y1, x2, y2, x3, y3]) => {
      const ax = (x0! + x1!) / 2, ay = (y0! + y1!) / 2, bx = (x1! + x2!) / 2, by = (y1! + y2!) / 2;
      const cx = (x2! + x3!) / 2, cy = (y2! + y3!) / 2, dx = (ax + bx) / 2, dy = (ay + by) / 2;
      const ex = (bx + cx) / 2, ey = (by + cy) / 2, mx = (dx + ex) / 2, my = (dy + ey) / 2;
      return [[x0!, y0!, ax, ay, dx, dy, mx, my], [mx, my, ex, ey, cx, cy, x3!, y3!]];
    });
  }
  const m = OBSTACLE_MARGIN;
  return rects.filter((r) => r !== leftOut && pieces.some((p) => {
    const xs = [p[0]!, p[2]!, p[4]!, p[6]!];
    const ys = [p[1]!, p[3]!, p[5]!, p[7]!];
    return Math.min(...xs) < r.x + r.width + m && r.x - m < Math.max(...xs) && Math.min(...ys) < r.y + r.height + m && r.y - m < Math.max(...ys);
  })).length;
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

  it('counts what testing all 256 pieces counts, for boxes grazing the curve and far from the origin', () => {
    const random = seededRandom(17);
    for (let round = 0; round < 60; round++) {
      // Far out, and long enough that the last-level pieces' control boxes stand clear of the curve.
      const far = round % 3 === 0 ? 250_000 : 0;
      const scale = round % 2 === 0 ? 1 : 20;
      const c = randomCurve(random);
      const curve: CubicSegment = round % 10 === 9
        ? { x1: far, y1: far, c1x: far + 300, c1y: far - 200, c2x: far + 300, c2y: far + 200, x2: far, y2: far }
        : {
            x1: c.x1 * scale + far, y1: c.y1 * scale + far, c1x: c.c1x * scale + far, c1y: c.c1y * scale + far,
            c2x: c.c2x * scale + far, c2y: c.c2y * scale + far, x2: c.x2 * scale + far, y2: c.y2 * scale + far,
          };
      // Boxes whose grown edge or corner sits on, just inside or just outside points of the curve.
      const rects: Rect[] = [];
      for (let j = 0; j < 80; j++) {
        const at = cubicPoint(curve, random());
        const gap = [0, 0.25, -0.25, 1, -1, 3, -3, 12][j % 8]!;
        const width = 10 + Math.floor(random() * 120);
        const height = 10 + Math.floor(random() * 40);
        const m = OBSTACLE_MARGIN;
        const left = random() < 0.5;
        const above = random() < 0.5;
        const x = left ? at.x + gap + m : at.x - gap - m - width;
        const y = j % 3 === 0 ? at.y - height / 2 : above ? at.y - gap - m - height : at.y + gap + m;
        rects.push(box(x, y, width, height));
      }
      const expected = plainHits(curve, rects, rects[0]!);
      expect(new TopicBoxes(rects).countHits(curve, rects[0]!, NOWHERE, 1000)).toBe(expected);
      expect(new TopicBoxes(rects.slice(0, 30)).countHits(curve, rects[0]!, NOWHERE, 1000)).toBe(plainHits(curve, rects.slice(0, 30), rects[0]!));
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
