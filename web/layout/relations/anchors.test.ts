import { describe, expect, it } from 'vitest';
import type { Rect } from '../structures/index';
import { anchorPoint, sideOfPoint } from './anchors';
import type { AttachSide, Vector } from './sides';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });

describe('anchorPoint', () => {
  const cases: [string, Rect, AttachSide, number, Vector][] = [
    ['middle of the top edge', box(0, 0, 100, 40), 'top', 0, { x: 50, y: 0 }],
    ['middle of the left edge', box(10, 20, 100, 40), 'left', 0, { x: 10, y: 40 }],
    ['slot −0.65 on a 100-high right edge sits 6.5 above the middle', box(0, 0, 200, 100), 'right', -0.65, { x: 200, y: 43.5 }],
    ['slot +0.65 on a 100-high right edge sits 6.5 below the middle', box(0, 0, 200, 100), 'right', 0.65, { x: 200, y: 56.5 }],
    ['side slots step by min(10, 0.24·height): 4.8 on a 20-high box', box(0, 0, 100, 20), 'left', 1, { x: 0, y: 14.8 }],
    ['side slots stop at min(12, 0.3·height)', box(0, 0, 100, 20), 'right', -3, { x: 100, y: 4 }],
    ['bottom slots step by min(18, 0.22·width)', box(0, 0, 200, 40), 'bottom', 1, { x: 118, y: 40 }],
    ['top slots stop at min(48, 0.34·width)', box(0, 0, 100, 40), 'top', 5, { x: 84, y: 0 }],
    ['wide boxes clamp at 48', box(0, 0, 400, 40), 'bottom', -4, { x: 152, y: 40 }],
  ];
  it.each(cases)('%s', (_name, rect, side, slot, expected) => {
    const p = anchorPoint(rect, side, slot);
    expect(p.x).toBeCloseTo(expected.x, 9);
    expect(p.y).toBeCloseTo(expected.y, 9);
  });
});

describe('sideOfPoint', () => {
  const wide = box(0, 0, 200, 40);
  const cases: [string, Rect, Vector, AttachSide][] = [
    ['judged in the box proportions: far right but low counts as bottom', wide, { x: 150, y: 40 }, 'bottom'],
    ['right of the edge', wide, { x: 260, y: 30 }, 'right'],
    ['left of the edge', wide, { x: -10, y: 20 }, 'left'],
    ['above', wide, { x: 100, y: -5 }, 'top'],
    ['a diagonal tie goes to the horizontal side', wide, { x: 200, y: 40 }, 'right'],
    ['the centre counts as right', wide, { x: 100, y: 20 }, 'right'],
    ['a zero-size box uses half sizes of at least 1', box(0, 0, 0, 0), { x: 0, y: 3 }, 'bottom'],
  ];
  it.each(cases)('%s', (_name, rect, point, side) => {
    expect(sideOfPoint(rect, point)).toBe(side);
  });
});
