import { describe, expect, it } from 'vitest';
import type { RelationCurve } from '../../model/index';
import type { CubicSegment, Rect } from '../structures/index';
import { cutsTopic } from './cubic';
import { routeRelation } from './route-relation';
import { TopicBoxes } from './topic-boxes';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });
const cubic = (x1: number, y1: number, c1x: number, c1y: number, c2x: number, c2y: number, x2: number, y2: number): CubicSegment => ({
  x1,
  y1,
  c1x,
  c1y,
  c2x,
  c2y,
  x2,
  y2,
});

const A = box(0, 0, 100, 40);
const BELOW = box(0, 100, 100, 40);
const BESIDE = box(200, 0, 100, 40);

describe('routeRelation quick paths', () => {
  it('loops round the right of two stacked boxes', () => {
    expect(routeRelation(A, BELOW, [A, BELOW])).toEqual({ cubic: cubic(100, 20, 128, 20, 128, 120, 100, 120), fromSide: 'right', toSide: 'right' });
  });

  it('joins two boxes side by side with the facing connector', () => {
    expect(routeRelation(A, BESIDE, [A, BESIDE])).toEqual({ cubic: cubic(100, 20, 150, 20, 150, 20, 200, 20), fromSide: 'right', toSide: 'left' });
    expect(routeRelation(BESIDE, A, [A, BESIDE])).toEqual({ cubic: cubic(200, 20, 150, 20, 150, 20, 100, 20), fromSide: 'left', toSide: 'right' });
  });

  it('leaves the right loop alone when a right side is taken, and searches instead', () => {
    const routed = routeRelation(A, BELOW, [A, BELOW], { occupiedSides: { to: ['right'] } });
    expect(routed.toSide).not.toBe('right');
    expect(routed.fromSide === 'right' && routed.toSide === 'right').toBe(false);
  });

  it('routes round a topic that blocks the facing connector', () => {
    const from = box(0, 0, 100, 40);
    const to = box(400, 0, 100, 40);
    const wall = box(180, -10, 140, 60);
    const boxes = new TopicBoxes([from, to, wall]);
    const routed = routeRelation(from, to, boxes);
    expect(boxes.countHits(routed.cubic, from, to, 10)).toBe(0);
    expect(cutsTopic(routed.cubic, from) || cutsTopic(routed.cubic, to)).toBe(false);
    // Over or under the wall: both ends leave by the same horizontal edge.
    expect([routed.fromSide, routed.toSide]).toEqual(routed.fromSide === 'top' ? ['top', 'top'] : ['bottom', 'bottom']);
  });

  it('falls back to the right loop when every candidate runs through its own topics', () => {
    const outer = box(0, 0, 200, 200);
    const inner = box(50, 50, 20, 20);
    expect(routeRelation(outer, inner, [outer, inner])).toEqual({
      cubic: cubic(200, 100, 228, 100, 228, 60, 70, 60),
      fromSide: 'right',
      toSide: 'right',
    });
  });
});

describe('routeRelation with a stored curve', () => {
  const from = box(0, 0, 100, 40);
  const to = box(300, 0, 100, 40);
  const cases: [string, RelationCurve, { cubic: CubicSegment; fromSide: string; toSide: string }][] = [
    [
      'a complete curve is used as it is',
      { c1: { x: 10, y: -50 }, c2: { x: -10, y: -50 }, fromSide: 'top', toSide: 'top' },
      { cubic: cubic(50, 0, 60, -50, 340, -50, 350, 0), fromSide: 'top', toSide: 'top' },
    ],
    [
      'only fromSide: that side is kept with a normal spread of 0.4·distance, the rest routed',
      { fromSide: 'bottom' },
      { cubic: cubic(50, 40, 50, 40 + 0.4 * Math.hypot(250, 20), 200, 20, 300, 20), fromSide: 'bottom', toSide: 'left' },
    ],
    [
      'only c1: the automatic sides with the stored first offset',
      { c1: { x: 30, y: -60 } },
      { cubic: cubic(100, 20, 130, -40, 200, 20, 300, 20), fromSide: 'right', toSide: 'left' },
    ],
    [
      'a pinned side away from the automatic one spreads 0.4·distance along its normal',
      { toSide: 'right' },
      { cubic: cubic(100, 20, 200, 20, 520, 20, 400, 20), fromSide: 'right', toSide: 'right' },
    ],
    [
      'both sides pinned away from the automatic ones: both control points spread along the normals',
      { fromSide: 'top', toSide: 'top' },
      { cubic: cubic(50, 0, 50, -120, 350, -120, 350, 0), fromSide: 'top', toSide: 'top' },
    ],
  ];
  it.each(cases)('%s', (_name, curve, expected) => {
    const routed = routeRelation(from, to, [from, to], { curve });
    expect(routed.fromSide).toBe(expected.fromSide);
    expect(routed.toSide).toBe(expected.toSide);
    for (const key of Object.keys(expected.cubic) as (keyof CubicSegment)[]) expect(routed.cubic[key]).toBeCloseTo(expected.cubic[key], 9);
  });

  it('places a complete curve from slotted anchors', () => {
    const routed = routeRelation(from, to, [from, to], {
      curve: { c1: { x: 0, y: 0 }, c2: { x: 0, y: 0 }, fromSide: 'right', toSide: 'left' },
      fromSlot: 1,
      toSlot: -1,
    });
    expect(routed.cubic).toEqual(cubic(100, 29.6, 100, 29.6, 300, 10.4, 300, 10.4));
  });
});
