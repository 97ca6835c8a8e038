import { describe, expect, it } from 'vitest';
import type { Rect } from '../structures/index';
import { relationLabelSize } from './label-size';
import { placeRelationLabel } from './place-label';

const box = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });

describe('relationLabelSize', () => {
  it.each([
    ['ABC', { width: 35, height: 20 }],
    ['  A \n B  ', { width: 35, height: 20 }],
    ['标签', { width: 36, height: 20 }],
    ['一二三四五六七八九十一二三四五', { width: 144, height: 20 }],
    [' \t\n', null],
    ['', null],
  ] as const)('%j', (text, size) => {
    expect(relationLabelSize(text)).toEqual(size);
  });
});

describe('placeRelationLabel', () => {
  const from = box(0, 0, 100, 40);
  const to = box(400, 0, 100, 40);
  // The facing connector from (100, 20) to (400, 20): its middle is (250, 20).
  const nodes = [from, to];

  it('centres the frame on the middle of the curve when that is free', () => {
    expect(placeRelationLabel(from, to, 'ABC', { nodes })).toEqual(box(232.5, 10, 35, 20));
  });

  it('widens the frame to the minimum width of a label being edited', () => {
    expect(placeRelationLabel(from, to, '标签', { nodes, minWidth: 144 })).toEqual(box(178, 10, 144, 20));
  });

  it('steps away from a taken middle, upwards on a tie, by the smallest free step', () => {
    // A frame grown by 6 covers y −6..46; the label clears it 36 above or below.
    const occupied = [box(230, 0, 40, 40)];
    expect(placeRelationLabel(from, to, 'ABC', { nodes, occupied })).toEqual(box(232.5, -26, 35, 20));
  });

  it('goes the way that frees it first', () => {
    const occupied = [box(230, -40, 40, 60)];
    // Grown: y −46..26. Downwards the frame clears it at step 16 (top at 26); upwards only at 56.
    expect(placeRelationLabel(from, to, 'ABC', { nodes, occupied })).toEqual(box(232.5, 26, 35, 20));
  });

  it('falls back to the least covered frame when nothing near the curve is free', () => {
    const wall = box(-1000, -1000, 3000, 2000);
    const frame = placeRelationLabel(from, to, 'ABC', { nodes: [from, to, wall] })!;
    expect(frame.width).toBe(35);
    // Every tried frame is covered alike; the tie goes to the smallest step, the first one tried
    // (4 along the first perpendicular, since the curve's middle is the middle of the two boxes).
    expect(frame).toEqual(box(232.5, 14, 35, 20));
  });

  it('gives no frame to a blank label', () => {
    expect(placeRelationLabel(from, to, '   ', { nodes })).toBeNull();
  });
});
