import { describe, expect, it } from 'vitest';
import type { Rect } from '../layout/index';
import { neighbourInDirection } from './navigation';

const box = (cx: number, cy: number): Rect => ({ x: cx - 10, y: cy - 5, width: 20, height: 10 });

describe('neighbourInDirection', () => {
  const rects: [string, Rect][] = [
    ['c', box(0, 0)],
    // Straight ahead but far: 300 + 0.
    ['far', box(300, 0)],
    // Close but off axis: 100 + 2·80 = 260, the winner to the right.
    ['diag', box(100, 80)],
    // Equal score (80 + 2·90 = 260) but further off axis: loses the tie.
    ['tie', box(80, 90)],
    ['up', box(10, -200)],
    ['same', box(0.4, 50)],
  ];
  it.each([
    ['right', 'diag'],
    ['left', null],
    ['up', 'up'],
    ['down', 'same'],
  ] as const)('%s picks %s', (direction, want) => {
    expect(neighbourInDirection(rects, 'c', box(0, 0), direction)).toBe(want);
  });
  it('ignores topics less than 0.5 ahead', () => {
    expect(neighbourInDirection([['c', box(0, 0)], ['x', box(0.5, 100)]], 'c', box(0, 0), 'right')).toBe(null);
  });
});
